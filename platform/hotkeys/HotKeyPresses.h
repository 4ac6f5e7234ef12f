// What every hot key backend does with a press: the claimer's function runs
// later from the event loop, never inside the backend's own event handling,
// so that it may claim, release or even destroy the hot keys; and a press
// still on its way when the claim is released or replaced is dropped.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

namespace okulon {

class HotKeyPresses {
public:
    // A new claim: presses of earlier claims not yet delivered are dropped.
    void Claim(std::function<void()> onPress);
    void Release();
    bool Claimed() const { return static_cast<bool>(m_onPress); }
    // Runs the claimer's function once, from the event loop.
    void Post();

private:
    QObject m_context; // the posted presses go with it
    std::function<void()> m_onPress;
    std::uint64_t m_claim = 0;
};

// The reasons a claim fails, in the same words on every desktop.
inline std::string HotKeyTakenText(const std::string& keyName)
{
    return "another program already uses " + keyName + " as its hot key";
}

// where: e.g. "on this X server's keyboard"; may be empty.
inline std::string NoSuchKeyText(int vk, const std::string& where)
{
    return "the key code " + std::to_string(vk) + " stands for no key" + (where.empty() ? "" : " " + where);
}

inline const char* const NoHotKeysText = "global hot keys are not available on this desktop";

} // namespace okulon
