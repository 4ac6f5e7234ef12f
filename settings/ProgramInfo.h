// The conventional options that only print something: --help and --version.
// They are answered before anything else starts: no window, no lock, no
// profile and no log.
#pragma once

#include <QString>
#include <QStringList>

namespace okulon {

enum class InfoOption { None, Help, Version };

// The first --help or --version among the arguments (without the program).
InfoOption FindInfoOption(const QStringList& arguments);

// The project's version, as the build sets it in one place.
QString ProgramVersion();

// What --version prints: the program, its version and its licence.
QString VersionText(const QString& program);

} // namespace okulon
