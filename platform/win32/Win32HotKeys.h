// The global hot key on Windows: RegisterHotKey for the thread of the Qt
// event loop, whose WM_HOTKEY messages (posted to the thread, not to a
// window) a native event filter takes out of the loop.
//
// The key counts alone, without Shift, Ctrl, Alt or the Windows key; the
// system sends no repeats of a held key (MOD_NOREPEAT). A message loop other
// than Qt's (a native file dialog) loses the presses made while it runs.
#pragma once

#include "HotKeyPresses.h"
#include "Ports.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QPointer>

namespace okulon {

class Win32HotKeys : public IHotKeys, private QAbstractNativeEventFilter {
public:
    Win32HotKeys();
    ~Win32HotKeys() override;
    Win32HotKeys(const Win32HotKeys&) = delete;
    Win32HotKeys& operator=(const Win32HotKeys&) = delete;

    // Call it on the thread whose Qt event loop is to take the presses.
    std::string Claim(int vk, std::function<void()> onPress) override;
    void Release() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    const int m_id; // of our registration, unique in the process
    bool m_registered = false;
    QPointer<QAbstractEventDispatcher> m_dispatcher; // the filter's
    HotKeyPresses m_presses;
};

} // namespace okulon
