// Ports through which the engine reaches the rest of the program.
//
// The engine is plain C++ without Qt or OS headers. Whatever it needs from the
// outside (the parameter store, the event log, the message texts, the screen,
// the receiving program, the clock, sound, the windows) it asks for through one
// of these small interfaces; the layers above implement them, and the tests
// implement them with fakes.
#pragma once

#include "MessageIds.h"
#include "ParameterIds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace okulon {

// Value returned by IParameters::GetParamInt for a parameter row that does not exist.
inline constexpr std::int32_t NoIntValue = -189234554;

// The numbered parameters (parameter N lives in row N - 1). Texts are UTF-8.
// Reads repair a bad value to its built-in default: an integer read of a cell
// that is not a whole number returns 0 once and leaves the default in the
// cell; a text read of a blank cell returns the default.
class IParameters {
public:
    virtual ~IParameters() = default;
    virtual std::int32_t GetParamInt(int n) = 0;
    virtual std::string GetParamText(int n) = 0;
    virtual void SetParamInt(int n, std::int32_t value) = 0;
    virtual void SetParamText(int n, const std::string& text) = 0;

    std::int32_t GetParamInt(Param p) { return GetParamInt(ParamNumber(p)); }
    std::string GetParamText(Param p) { return GetParamText(ParamNumber(p)); }
    void SetParamInt(Param p, std::int32_t value) { SetParamInt(ParamNumber(p), value); }
    void SetParamText(Param p, const std::string& text) { SetParamText(ParamNumber(p), text); }
};

// The event log. code: tens digit 1 = window line, 2 = time-stamped window line;
// units digit 1 = text to the log file, 2 = text and line break, 3 = time stamp,
// text and line break.
class IEventLog {
public:
    virtual ~IEventLog() = default;
    virtual void WriteLog(const std::string& text, int code) = 0;
};

// Numbered message texts of the current language (1-based; "" when absent).
class IMessages {
public:
    virtual ~IMessages() = default;
    virtual std::string GetMessageText(int k) const = 0;

    std::string GetMessageText(Msg m) const { return GetMessageText(MessageNumber(m)); }
};


// A colour as the engine stores it: red in the low byte, green in the middle
// byte, blue in the high byte (the top byte is 0).
using Color = std::uint32_t;

// The screen, or whatever stands for it (a stored image, a replayed recording).
// Grab copies the rectangle of width x height pixels whose top-left corner is
// (left, top) into out, row by row from the top, width pixels a row, and tells
// whether that is a picture of the screen. An area partly off the screen is
// one: the pixels the source cannot provide come back black. It returns false
// when the copy failed or the area lies wholly off every screen (or is empty);
// out then holds nothing anybody may match against, and FailureReason says why.
// A source that fails does not log it: its caller tells the user once for a
// run of failures.
class IScreenSource {
public:
    virtual ~IScreenSource() = default;
    virtual bool Grab(int left, int top, int width, int height, std::vector<Color>& out) = 0;
    // Why the last Grab that returned false produced no picture, in words for
    // the event log; "" when the source cannot tell.
    virtual std::string FailureReason() const { return {}; }
};

// Millisecond tick counter and a blocking wait. The tick count wraps around
// after 2^32 ms; users measure elapsed time as an unsigned 32-bit difference.
class IClock {
public:
    virtual ~IClock() = default;
    virtual std::uint32_t TickCount() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
};

// A single-shot timer: once started it calls its handler when ms milliseconds
// have passed, from the event loop (never from inside Start). Starting it
// again replaces the time it was set for; Stop cancels it.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void Start(std::uint32_t ms) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};

// Makes the timers the frames are scheduled with: Qt's timers in the program,
// the manual clock's in a replay and in tests.
class ITimers {
public:
    virtual ~ITimers() = default;
    virtual std::unique_ptr<ITimer> MakeTimer(std::function<void()> onTimeout) = 0;
};

// The receiving program: key-down (256) and key-up (257) messages with a key code.
// FindReceiver looks the program's window up by its exact caption and keeps
// what it found for the following SendKey calls (until the next FindReceiver);
// it tells whether a window was found. SendKey is called for every key due,
// found or not: a backend without a receiver drops the message. synchronous
// = true waits until the receiver has handled it (send), false returns at
// once (post).
class IKeySink {
public:
    virtual ~IKeySink() = default;
    virtual bool FindReceiver(const std::string& caption) = 0;
    virtual void SendKey(int message, std::int32_t keyCode, bool synchronous) = 0;
};

// A key that reaches the program wherever the keyboard focus is (a global hot
// key), without modifiers. Claim takes vk (a virtual-key code) for onPress,
// which runs on the event loop once per press (a key held down and repeating
// counts once); a new claim replaces the earlier one. Returns "" when the key
// is claimed, otherwise why it is not (in words for the event log: a key the
// window system does not have, or one that another program holds), and no key
// is claimed then. Release gives the key back; a destroyed claimer releases it.
class IHotKeys {
public:
    virtual ~IHotKeys() = default;
    virtual std::string Claim(int vk, std::function<void()> onPress) = 0;
    virtual void Release() = 0;
};

// The system's keyboard input: a key typed as if on the keyboard, which
// reaches whatever window has the keyboard focus. vk is a Windows virtual-key
// code. A key the backend cannot type is dropped, and the backend logs why
// once.
class IKeyInjector {
public:
    virtual ~IKeyInjector() = default;
    virtual void InjectKey(std::int32_t vk, bool down) = 0;
};

// The calibration sound.
class ISound {
public:
    virtual ~ISound() = default;
    virtual void Play(const std::string& path) = 0;
};

// Values of the view parameters as the configuration applies them, in the
// order they are read.
struct ViewParameters {
    std::int32_t StructureOnVideo = 0;   // Param::ShowStructure
    std::int32_t StructuresDiagram = 0;  // Param::ShowStructuresDiagram
    std::int32_t ChannelsDiagram = 0;    // Param::ShowChannelsDiagram
    std::int32_t MatrixWindow = 0;       // Param::ShowMatrixWindow
    std::int32_t Lists = 0;              // Param::ShowStatistics
    std::int32_t ListPanelHeight = 0;    // Param::ListPanelHeight
    std::int32_t StripesDiagram = 0;     // Param::ShowStripesDiagram
    std::int32_t VideoImage = 0;         // Param::ShowVideo
    std::int32_t SettingsWindow = 0;     // Param::ShowSettingsWindow
    std::int32_t EventLog = 0;           // Param::ShowEventLog
};

// Observer for the windows. The engine owns the pictures and the lists; it
// tells the windows what changed and asks them for the few things only a
// window can do. Every method does nothing by default, which is what a
// headless run (tests, the replay tool) wants.
class IViews {
public:
    virtual ~IViews() = default;
    // Places the capture frame window and returns the screen position it then reports.
    virtual void PlaceCaptureFrame(int left, int top, int width, int height, int& reportedLeft,
                                   int& reportedTop)
    {
        (void)width;
        (void)height;
        reportedLeft = left;
        reportedTop = top;
    }
    virtual void SetCaptureFrameVisible(bool) {}
    // Hides the lists, the video, the statistics line and the secondary windows
    // before a configuration is applied.
    virtual void HideForConfiguration() {}
    virtual void ApplyViewParameters(const ViewParameters&) {}
    // Lets pending window messages run (the configuration's settle step).
    virtual void SettleUserInterface() {}
    // Waits until the screen has been repainted after a window was hidden, so
    // that the next grab does not see it.
    virtual void WaitForScreenRepaint() {}
    virtual void VideoChanged() {}
    virtual void SamplePictureChanged() {}
    virtual void MatrixChanged() {}
    virtual void HighlightBestCell(int) {}
    virtual void ClearStripes() {}
    virtual void StripesChanged() {}
    virtual void PointDiagramsChanged() {}
    virtual void DiagramSizesChanged() {}
    virtual void RecognisedListChanged() {}
    virtual void AvailableListChanged() {}
    virtual void StatisticsChanged() {}
    // The Start/Stop command: running = true shows caption (the "Stop" text)
    // and disables the menu items that must not run during recognition;
    // running = false shows caption (the "Start" text) and enables them again.
    virtual void StartStopChanged(bool running, const std::string& caption)
    {
        (void)running;
        (void)caption;
    }
    // The key output was paused (true) or resumed.
    virtual void OutputPauseChanged(bool paused) { (void)paused; }
    // Sizes the capture frame window without moving it.
    virtual void SizeCaptureFrame(int width, int height)
    {
        (void)width;
        (void)height;
    }
    // The screen position the capture frame window reports now; left and top
    // come in holding the last known position, which a headless run keeps.
    virtual void CaptureFramePosition(int& left, int& top)
    {
        (void)left;
        (void)top;
    }
    virtual void ShowMainWindow() {}
    // The automatic calibration started (running = true) or ended.
    virtual void CalibrationChanged(bool running) { (void)running; }
};

} // namespace okulon
