/*
 * Reads, checks and writes the output guard settings by key name. SetOutputGuard takes names and
 * ranges from the table in OutputGuardKeys, and the profile functions walk that table. PauseKey
 * and Delivery are handled by name, the numbers through NumberOf. Values pass as text in both
 * directions, so OutputGuardText and SetOutputGuard have to agree on the form of each key.
 */
#include "OutputGuardSettings.h"

#include "IniFile.h"
#include "ValueText.h"
#include "VirtualKeyNames.h"

namespace okulon {

namespace {

constexpr const char* PauseKeyName = "PauseKey";
constexpr const char* DeliveryName = "Delivery";
constexpr const char* WindowDelivery = "window";
constexpr const char* GlobalDelivery = "global";

// Gives the address of the number, so one function serves reading and setting: const settings
// yield a pointer to const, others a writable one. The six members must share one type for this
// return type to hold. PauseKey and Delivery give null.
template <typename Settings>
auto NumberOf(Settings& s, const QString& key) -> decltype(&s.HoldMs)
{
    if (key == QLatin1String("HoldMs"))
        return &s.HoldMs;
    if (key == QLatin1String("CooldownMs"))
        return &s.CooldownMs;
    if (key == QLatin1String("MaxHoldS"))
        return &s.MaxHoldS;
    if (key == QLatin1String("FrozenFrames"))
        return &s.FrozenFrames;
    if (key == QLatin1String("PauseCloseS"))
        return &s.PauseCloseS;
    if (key == QLatin1String("MinKeyDownMs"))
        return &s.MinKeyDownMs;
    return nullptr;
}

const OutputGuardKey* KeyNamed(const QString& key)
{
    for (const OutputGuardKey& k : OutputGuardKeys()) {
        if (key == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

} // namespace

const std::vector<OutputGuardKey>& OutputGuardKeys()
{
    // The order here is the order of reading and of writing. A new number needs a branch in
    // NumberOf too, because SetOutputGuard uses its pointer without a test. The 0, 0 of PauseKey
    // and Delivery is not consulted.
    static const std::vector<OutputGuardKey> keys = {
        {"HoldMs", 1, 60000, "ms", "A decision sends its key only after it has also lasted this long (0: off)."},
        {"CooldownMs", 1, 60000, "ms", "After a key-down, no further key-down for this long; key-ups still go (0: off)."},
        {"MaxHoldS", 1, 86400, "s", "A key held down this long is released, with a log line and the sound (0: off)."},
        {"FrozenFrames", 2, 72000, "frames",
         "This many pictures in a row alike, or all of one colour, stop the keys until the picture moves (0: off)."},
        {PauseKeyName, 0, 0, "", "A key that pauses and resumes the output from anywhere on the desktop (empty: none)."},
        {"PauseCloseS", 1, 600, "s", "Closing the eyes this long pauses or resumes the output (0: off)."},
        {DeliveryName, 0, 0, "",
         "window: keys go to the window named as the receiving software in the settings; global: they are typed "
         "into the system's input, to whatever has the keyboard focus."},
        {"MinKeyDownMs", 1, 1000, "ms", "A key-down and its key-up go at least this far apart (0: as they come)."},
    };
    return keys;
}

QString OutputGuardText(const OutputGuardSettings& settings, const QString& key)
{
    if (key == QLatin1String(PauseKeyName))
        return QString::fromStdString(settings.PauseKey);
    if (key == QLatin1String(DeliveryName))
        return QLatin1String(settings.GlobalDelivery ? GlobalDelivery : WindowDelivery);
    const std::int32_t* n = NumberOf(settings, key);
    // An unknown key gives an empty text.
    return n ? QString::number(*n) : QString();
}

// Returns nothing on success and a message on refusal. A refusal leaves the settings as they were,
// which is why the messages can quote the value still in force.
std::optional<QString> SetOutputGuard(OutputGuardSettings& settings, const QString& key, const QString& textIn)
{
    const OutputGuardKey* k = KeyNamed(key);
    if (!k)
        return QStringLiteral("'%1' is no setting of the [%2] section").arg(key, QLatin1String(OutputGuardSection));
    const QString text = TrimBlanks(textIn);
    if (key == QLatin1String(PauseKeyName)) {
        if (text.isEmpty()) {
            settings.PauseKey.clear();
            return std::nullopt;
        }
        const int code = VirtualKeyFromName(text.toStdString());
        if (code == 0)
            return QStringLiteral("'%1' names no key (%2: a name such as VK_F12 or VK_PAUSE, or nothing); %2 stays '%3'")
                .arg(text, key, QString::fromStdString(settings.PauseKey));
        // Stored under the name belonging to the code, not as it was typed.
        settings.PauseKey = VirtualKeyConstantName(code);
        return std::nullopt;
    }
    if (key == QLatin1String(DeliveryName)) {
        const QString mode = text.toLower();
        if (mode != QLatin1String(WindowDelivery) && mode != QLatin1String(GlobalDelivery))
            return QStringLiteral("'%1' is no delivery (%2: window or global); %2 stays %3")
                .arg(text, key, OutputGuardText(settings, key));
        settings.GlobalDelivery = mode == QLatin1String(GlobalDelivery);
        return std::nullopt;
    }
    // Not null: KeyNamed has found the key, PauseKey and Delivery have returned above, and
    // NumberOf knows the remaining six.
    std::int32_t* n = NumberOf(settings, key);
    const auto value = ParseWholeInt(text);
    if (!value)
        return QStringLiteral("'%1' is not a valid integer value (%2); %2 stays %3").arg(text, key).arg(*n);
    // 0 lies below the range of each number and is let through as off. FrozenFrames, with 2 to
    // 72000, accepts 0 and 2 but refuses 1.
    if (*value != 0 && (*value < k->minimum || *value > k->maximum))
        return QStringLiteral("'%1' is out of range for %2: it takes 0 (off) or %3 to %4 %5; %2 stays %6")
            .arg(text, key)
            .arg(k->minimum)
            .arg(k->maximum)
            .arg(QLatin1String(k->unit))
            .arg(*n);
    *n = *value;
    return std::nullopt;
}

// Goes on after a refused value, so one bad entry does not keep the rest from being read; the
// messages come back in table order.
QStringList ReadOutputGuards(const IniDocument& ini, OutputGuardSettings& settings)
{
    const QString section = QLatin1String(OutputGuardSection);
    QStringList errors;
    for (const OutputGuardKey& k : OutputGuardKeys()) {
        const QString key = QLatin1String(k.name);
        OutputGuardSettings defaults;
        // A missing key means its default, not the value held before, so a profile without the
        // section resets all the settings.
        if (!ini.hasKey(section, key)) {
            SetOutputGuard(settings, key, OutputGuardText(defaults, key));
            continue;
        }
        const QString text = ini.value(section, key);
        if (key == QLatin1String(PauseKeyName)) {
            // A refused name is kept as trimmed text and adds no error, so PauseKey may hold
            // something that names no key, and WriteOutputGuards puts it back as it stands.
            if (SetOutputGuard(settings, key, text))
                settings.PauseKey = TrimBlanks(text).toStdString();
            continue;
        }
        // A delivery the file does not name well sends the keys the way
        // that never reaches a window by surprise.
        if (key == QLatin1String(DeliveryName))
            settings.GlobalDelivery = false;
        // A refused value leaves the one in force before the file was read.
        if (auto error = SetOutputGuard(settings, key, text))
            errors.append(QStringLiteral("[%1] in the profile: %2").arg(section, *error));
    }
    return errors;
}

void WriteOutputGuards(IniDocument& ini, const OutputGuardSettings& settings)
{
    const QString section = QLatin1String(OutputGuardSection);
    // Default settings do not add the section to a profile that lacks it. Once the section has
    // keys it is written in full, or values set back to their defaults would keep their old
    // entries in the file.
    if (settings == OutputGuardSettings() && ini.keys(section).isEmpty())
        return;
    for (const OutputGuardKey& k : OutputGuardKeys())
        ini.setValue(section, QLatin1String(k.name), OutputGuardText(settings, QLatin1String(k.name)));
}

} // namespace okulon
