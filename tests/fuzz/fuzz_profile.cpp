// Profiles: the bytes up to the first NUL are the profile file, the rest the
// overrides of the command line; the file is loaded and applied as at start-up.
#include "FuzzSupport.h"
#include "IniFile.h"
#include "Localisation.h"
#include "ParameterStore.h"
#include "Profiles.h"

#include <array>

namespace {

// A window that takes whatever geometry and values the profile gives it.
struct FuzzWindow : okulon::IStoredWindow {
    okulon::WindowGeometry geometry;
    okulon::WindowGeometry storedGeometry() const override { return geometry; }
    void restoreGeometry(const okulon::WindowGeometry& g) override { geometry = g; }
    void restoreValue(const QString&, const QString&) override { }
};

struct Settings {
    Settings()
        : localisation(store, okulon::fuzz::ScratchFolder())
        , profiles(store, localisation, okulon::fuzz::ScratchPath(QStringLiteral("okulon")))
    {
        for (int s = 0; s < okulon::Profiles::StorageCount; ++s)
            profiles.storage(static_cast<okulon::Profiles::Storage>(s)).setWindow(&windows[s]);
        profiles.ResetSettingsToDefaults();
    }
    okulon::ParameterStore store;
    okulon::Localisation localisation;
    okulon::Profiles profiles;
    std::array<FuzzWindow, okulon::Profiles::StorageCount> windows;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    okulon::fuzz::StartQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace okulon;
    static Settings* settings = new Settings();
    static const QString file = fuzz::ScratchPath(QStringLiteral("profile.ini"));

    const QByteArray input = fuzz::Bytes(data, size);
    const qsizetype cut = input.indexOf('\0');
    const QByteArray fileBytes = cut < 0 ? input : input.left(cut);
    const QString overrides = cut < 0 ? QString() : QString::fromUtf8(input.mid(cut + 1));

    IniDocument ini;
    ini.loadBytes(fileBytes);
    ini.toBytes();

    fuzz::WriteFileBytes(file, reinterpret_cast<const std::uint8_t*>(fileBytes.constData()),
                         static_cast<std::size_t>(fileBytes.size()));
    settings->profiles.LoadSettingsFile(file, true, overrides);
    return 0;
}
