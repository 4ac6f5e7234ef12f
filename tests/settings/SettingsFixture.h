#pragma once

#include "CommandLine.h"
#include "EventLog.h"
#include "Localisation.h"
#include "ParameterStore.h"
#include "Profiles.h"
#include "TextLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace okulon::test {

// A window that only remembers what its storage gives it.
struct FakeWindow : IStoredWindow {
    WindowGeometry geometry;
    QMap<QString, QString> named;
    WindowGeometry storedGeometry() const override { return geometry; }
    void restoreGeometry(const WindowGeometry& g) override { geometry = g; }
    QString storedValue(const QString& name) const override { return named.value(name); }
    void restoreValue(const QString& name, const QString& value) override { named[name] = value; }
};

// The settings subsystem of a program living in a temporary folder, with the
// built-in English language applied as at start-up.
class SettingsFixture : public ::testing::Test {
public:
    SettingsFixture()
        : programPath(dir.path() + "/okulon")
        , localisation(store, dir.path())
        , profiles(store, localisation, programPath)
    {
        for (int s = 0; s < Profiles::StorageCount; ++s)
            profiles.storage(static_cast<Profiles::Storage>(s)).setWindow(&windows[s]);
        profiles.setApplyConfiguration([this](const QString& f) { applied.append(f); });
        profiles.ResetSettingsToDefaults();
    }

protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }

public:
    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray readFile(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

protected:
    QTemporaryDir dir;
    QString programPath;
    ParameterStore store;
    Localisation localisation;
    Profiles profiles;
    std::array<FakeWindow, Profiles::StorageCount> windows;
    QStringList applied; // profile names the configuration was applied with
};

// What a case run in a folder it may not write ends with.
enum class ReadOnlyRun { Passed, Failed, NoOrdinaryUser };

// Runs body in a child process that cannot write into folder: the folder is
// made read-only (0555) for the run, and as root, whom no folder mode stops,
// the child first becomes the user nobody. body returns true when the case
// held.
inline ReadOnlyRun RunInReadOnlyFolder(const QString& folder, const std::function<bool()>& body)
{
    constexpr uid_t NobodyId = 65534;
    constexpr mode_t ReadOnlyMode = 0555;
    constexpr mode_t OwnerWritableMode = 0755;
    constexpr int Passed = 0;
    constexpr int Failed = 1;
    constexpr int NoOrdinaryUser = 2;
    const QByteArray path = QFile::encodeName(folder);
    if (chmod(path.constData(), ReadOnlyMode) != 0)
        return ReadOnlyRun::NoOrdinaryUser;
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
            _exit(NoOrdinaryUser);
        _exit(body() ? Passed : Failed);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    chmod(path.constData(), OwnerWritableMode);
    if (!waited || !WIFEXITED(status))
        return ReadOnlyRun::Failed;
    switch (WEXITSTATUS(status)) {
    case Passed:
        return ReadOnlyRun::Passed;
    case NoOrdinaryUser:
        return ReadOnlyRun::NoOrdinaryUser;
    default:
        return ReadOnlyRun::Failed;
    }
}

} // namespace okulon::test
