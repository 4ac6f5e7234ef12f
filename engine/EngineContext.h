// What every engine operation works on: the tracker state and the ports
// through which the engine reaches the parameters, the log, the screen, the
// windows, the clock, the receiving program and the files it loads.
#pragma once

#include "Ports.h"
#include "TrackerState.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace okulon {

struct EngineContext;

// The files the configuration loads while it is applied. They live above the
// engine (the structure file and the matrix of samples file). Each returns an
// error message, or nothing when it loaded or when there was nothing to load.
class IConfigurationFiles {
public:
    virtual ~IConfigurationFiles() = default;
    virtual std::optional<std::string> LoadStructure(EngineContext& ctx) = 0;
    virtual std::optional<std::string> LoadMatrixFile(EngineContext& ctx) = 0;
};

struct EngineContext {
    EngineContext(TrackerState& state, IParameters& params)
        : S(state)
        , Params(params)
    {
    }

    TrackerState& S;
    IParameters& Params;
    IEventLog* Log = nullptr;
    IMessages* Messages = nullptr;
    IScreenSource* Screen = nullptr;
    IViews* Views = nullptr;
    // Null: the configuration loads no files.
    IConfigurationFiles* Files = nullptr;
    // Time and the receiving program, used by the recognition loop.
    IClock* Clock = nullptr;
    IKeySink* Keys = nullptr;
    // The sound that tells the user the output guards did something; may be null.
    ISound* Sound = nullptr;

    // The program's folder with its trailing separator.
    std::string ProgramFolder;
    // The last copy of the target area from the screen; kept so that the
    // copy of every frame reuses its memory.
    std::vector<Color> GrabbedPixels;
    // The last copy from the screen failed and that has been told; the next
    // copy that succeeds clears it, so that each run of failures is told once.
    bool ScreenCopyFailing = false;
    // Existence test for files; by default the standard library's.
    std::function<bool(const std::string&)> FileExists;

    // The views, or an observer that does nothing when there are none.
    IViews& View();
    bool Exists(const std::string& path);
    // Message m of the current language, or "" without messages.
    std::string Message(Msg m) const;
    // Message m of the current language followed directly by suffix, as a program event.
    void LogMessage(Msg m, const std::string& suffix);
    // A program event line.
    void LogEvent(const std::string& text);
};

} // namespace okulon
