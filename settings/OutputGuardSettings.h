// The output guards as the profile keeps them: the keys of its [Okulon]
// section, their ranges, and how a value typed or read is checked.
#pragma once

#include "OutputGuards.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace okulon {

class IniDocument;

// The profile section of the guards; the numbered parameters never hold them.
inline constexpr const char* OutputGuardSection = "Okulon";

struct OutputGuardKey {
    const char* name;  // the key in the profile, "HoldMs"
    int minimum;       // a number key's smallest value other than 0 (off); PauseKey: unused
    int maximum;       // a number key's largest value
    const char* unit;  // "ms", "s", "frames"; "" for PauseKey and Delivery
    const char* meaning;
};

// The keys in the order the settings page shows them.
const std::vector<OutputGuardKey>& OutputGuardKeys();

// The value of key in settings as the profile writes it ("400", "VK_F12", "").
// An unknown key gives "".
QString OutputGuardText(const OutputGuardSettings& settings, const QString& key);

// Sets key from text: a whole number within the key's range (0 is always
// allowed: off), or for PauseKey a key-code chooser's name ("VK_F12", in any
// case, written back in upper case) or nothing, for Delivery "window" or
// "global" (in any case, written back in lower case). Blanks around the text are
// ignored. A refused value leaves settings as they were; the text says why.
std::optional<QString> SetOutputGuard(OutputGuardSettings& settings, const QString& key, const QString& text);

// Reads the section into settings: keys the section lacks take their
// default; a value refused keeps what settings held (Delivery: window) and
// adds its message to the result. A PauseKey that names no key is kept as written: the pause key
// itself is told about when it is claimed.
QStringList ReadOutputGuards(const IniDocument& ini, OutputGuardSettings& settings);

// Writes the section when a guard is on or the file has the section already;
// a file that never had the guards stays without them.
void WriteOutputGuards(IniDocument& ini, const OutputGuardSettings& settings);

} // namespace okulon
