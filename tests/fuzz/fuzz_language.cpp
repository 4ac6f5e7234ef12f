// Language files, loaded over the built-in English texts.
#include "FuzzSupport.h"
#include "Localisation.h"
#include "ParameterStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    okulon::fuzz::StartQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace okulon;
    // Store and texts are built on the first input and then kept, so the English texts are applied
    // once and not again before each file.
    static ParameterStore* store = new ParameterStore();
    static Localisation* localisation = [] {
        auto* l = new Localisation(*store, fuzz::ScratchFolder());
        l->ApplyLanguageText(BuiltinLanguageText(BuiltinLanguage::English));
        return l;
    }();
    static const QString file = fuzz::ScratchPath(QStringLiteral("fuzz.lng"));

    // The loader takes a path, so each input overwrites the same scratch file.
    fuzz::WriteFileBytes(file, data, size);
    localisation->LoadLanguageFile(file);
    return 0;
}
