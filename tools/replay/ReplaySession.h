// okulon-replay's run: the program's engine on stored images, stepped frame
// by frame on a virtual clock, with the events of an events file.
#pragma once

#include "ApplicationCore.h"
#include "ReplayInput.h"
#include "ReplayPorts.h"

#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace okulon::replay {

class ReplaySession {
public:
    ReplaySession(Options options, std::ostream& out, std::ostream& err);
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Runs the whole replay; the tool's exit code (0, or 2 for bad input).
    int Run();

private:
    enum class Mode { Idle, Recognition, Sampling, Calibration };

    bool prepare();
    bool show(int frame);
    // False (the run fails) when a grab could not read its part of the frame.
    bool screenRead();
    void runEvent(const Event& e);
    bool startLoop();
    bool startCalibration();
    Mode mode() const;
    // A frame's report starts: what the frame matches and draws from here on
    // is its own.
    void beginFrame();
    void runDueFrame();
    void writeFrame(int frame, Mode mode);
    void writeDumps();
    void reportErrors(const std::vector<std::string>& errors);
    void advanceClock();
    std::vector<std::pair<int, int>> takeFrameKeys();
    bool fail(const QString& message);

    Options m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    QString m_programFolder;
    QStringList m_frames;
    std::vector<QSize> m_frameSizes; // from the headers; invalid where a header gives none
    std::map<int, std::vector<Event>> m_events;

    std::unique_ptr<ReplayPorts> m_ports;
    std::unique_ptr<ApplicationCore> m_core;
    // Whether a frame ran since beginFrame, and of what kind.
    bool m_frameRan = false;
    Mode m_reported = Mode::Idle;
    int m_shown = -1;
    std::uint32_t m_passesAtFrameStart = 0;
    std::uint64_t m_channelRunsAtFrameStart = 0;
    // How many recognition checks had ended by the last frame written.
    int m_checksEnded = 0;
    bool m_failed = false;
};

} // namespace okulon::replay
