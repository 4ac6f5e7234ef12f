#include "ReplaySession.h"

#include "AtomicFile.h"
#include "FrameTiming.h"
#include "ImageFiles.h"
#include "Json.h"
#include "Numbers.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace okulon::replay {

namespace {

std::vector<std::string> ErrorsOfDump(const std::optional<std::string>& error)
{
    return error ? std::vector<std::string>{*error} : std::vector<std::string>{};
}

std::string JsonMs(const std::optional<std::uint32_t>& ms)
{
    return ms ? std::to_string(*ms) : std::string("null");
}

// {"partial": false, "prompts": [RUN, PLANNED], "rows": [{"row": 1, "asked": 3, ...}, ...]}
std::string CheckResultJson(const CheckResult& r)
{
    std::string json = std::string("{\"partial\": ") + (r.partial ? "true" : "false") + ", \"prompts\": ["
        + std::to_string(r.promptsRun) + ", " + std::to_string(r.promptsPlanned) + "], \"rows\": [";
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const CheckRowResult& row = r.rows[i];
        json += std::string(i ? ", " : "") + "{\"row\": " + std::to_string(row.gesture.row)
            + ", \"asked\": " + std::to_string(row.asked) + ", \"recognised\": " + std::to_string(row.recognised)
            + ", \"missed\": " + std::to_string(row.missed) + ", \"false\": " + std::to_string(row.falseDecisions)
            + ", \"median_ms\": " + JsonMs(row.medianMs) + ", \"worst_ms\": " + JsonMs(row.worstMs) + "}";
    }
    return json + "]}";
}

const char* modeName(int mode)
{
    switch (mode) {
    case 1:
        return "recognition";
    case 2:
        return "sampling";
    case 3:
        return "calibration";
    default:
        return "idle";
    }
}

} // namespace

ReplaySession::ReplaySession(Options options, std::ostream& out, std::ostream& err)
    : m_options(std::move(options))
    , m_out(out)
    , m_err(err)
{
}

ReplaySession::~ReplaySession() = default;

bool ReplaySession::fail(const QString& message)
{
    m_err << "okulon-replay: " << message.toStdString() << "\n";
    m_failed = true;
    return false;
}

void ReplaySession::reportErrors(const std::vector<std::string>& errors)
{
    // A command that fails shows its error and the run goes on, as in the program.
    for (const std::string& e : errors)
        m_err << "error: " << e << "\n";
}

bool ReplaySession::prepare()
{
    const auto frames = ExpandFrames(m_options.frameArgs);
    if (const auto* e = std::get_if<InputError>(&frames))
        return fail(e->message);
    m_frames = std::get<QStringList>(frames);
    if (m_frames.isEmpty())
        return fail(QStringLiteral("no frames to replay"));
    // Every frame's header is checked before the run; its size is kept for when it is shown.
    for (const QString& f : m_frames) {
        QSize size;
        if (auto e = CheckFrame(f, &size))
            return fail(e->message);
        m_frameSizes.push_back(size);
    }

    if (!m_options.events.isEmpty()) {
        const auto events = ReadEvents(m_options.events);
        if (const auto* e = std::get_if<InputError>(&events))
            return fail(e->message);
        for (const Event& e : std::get<std::vector<Event>>(events))
            m_events[e.frame].push_back(e);
    }

    if (!m_options.profile.isEmpty()) {
        const QFileInfo profile(m_options.profile);
        if (!profile.isFile())
            return fail(m_options.profile + QStringLiteral(": no such profile"));
        m_programFolder = profile.absolutePath();
    } else {
        m_programFolder = QDir::currentPath();
    }
    m_ports = std::make_unique<ReplayPorts>(m_err);
    CorePorts ports;
    ports.Screen = &m_ports->screen;
    ports.Clock = &m_ports->clock;
    ports.Timers = &m_ports->clock;
    ports.Keys = &m_ports->keys;
    ports.Injector = &m_ports->injector;
    ports.Log = &m_ports->log;
    m_core = std::make_unique<ApplicationCore>(m_programFolder + QStringLiteral("/okulon"), ports);
    m_core->Frames().OnFrameStarting = [this](FrameKind kind) {
        m_frameRan = true;
        m_reported = kind == FrameKind::Calibration ? Mode::Calibration
                     : m_core->State().CellMode == -1 ? Mode::Sampling
                                                       : Mode::Recognition;
    };

    // Image 0 is on the screen while the profile is loaded and applied.
    if (!show(0))
        return false;
    if (!m_options.profile.isEmpty())
        reportErrors(m_core->LoadStartUpProfile(QFileInfo(m_options.profile).absoluteFilePath()));
    else
        reportErrors(m_core->LoadBuiltInDefaults());
    return true;
}

bool ReplaySession::show(int frame)
{
    if (frame == m_shown)
        return true;
    const QString file = m_frames.at(frame);
    const QSize size = m_frameSizes.at(static_cast<std::size_t>(frame));
    if (!size.isValid()) {
        // A header without a size: the frame is held whole.
        auto image = LoadFrame(file);
        if (const auto* e = std::get_if<InputError>(&image))
            return fail(e->message);
        m_ports->screen.Screen() = std::move(std::get<Bitmap>(image));
        m_shown = frame;
        return true;
    }
    // Frames may be far larger than the capture rectangle the engine grabs:
    // only that part of one frame is held at a time.
    auto error = m_ports->screen.ShowPicture(size.width(), size.height(),
        [file](int left, int top, int width, int height, Bitmap& part) -> std::optional<std::string> {
            auto image = LoadFramePart(file, left, top, width, height);
            if (const auto* e = std::get_if<InputError>(&image))
                return e->message.toStdString();
            part = std::move(std::get<Bitmap>(image));
            return std::nullopt;
        });
    if (error)
        return fail(QString::fromStdString(*error));
    m_shown = frame;
    return true;
}

bool ReplaySession::screenRead()
{
    if (auto error = m_ports->screen.TakeReadError())
        return fail(QString::fromStdString(*error));
    return true;
}

void ReplaySession::runEvent(const Event& e)
{
    ApplicationCore& core = *m_core;
    switch (e.verb) {
    case Verb::Idle:
        break;
    case Verb::Click:
        reportErrors(core.PlaceTargetByMouse(e.button == Button::Left ? MouseButton::Left
                                             : e.button == Button::Right ? MouseButton::Right
                                                                         : MouseButton::Middle,
                                             e.x, e.y));
        break;
    case Verb::Arm:
        core.ArmCell(e.number);
        break;
    case Verb::StartStop:
        if (mode() == Mode::Calibration) {
            m_err << "note: startstop at frame " << e.frame << " ignored while the calibration runs\n";
            break;
        }
        if (mode() == Mode::Idle)
            startLoop(); // its first frame runs at once
        else
            core.StartStop(); // a running loop stops at the end of its frame
        break;
    case Verb::Calibrate:
        if (mode() != Mode::Idle) {
            m_err << "note: calibrate at frame " << e.frame << " ignored: recognition is running\n";
            break;
        }
        startCalibration();
        break;
    case Verb::F11:
        core.EndCalibration();
        break;
    case Verb::Weights:
        reportErrors(core.SetChannelWeights());
        break;
    case Verb::Set:
        reportErrors(core.SetParameter(e.number, e.text.toStdString()));
        break;
    case Verb::Apply:
        reportErrors(core.ApplyCurrentSettings());
        break;
    case Verb::Structure:
        reportErrors(core.LoadStructure(e.text.toStdString()));
        break;
    case Verb::LoadMatrix:
        reportErrors(core.LoadMatrix(e.text.toStdString()));
        break;
    case Verb::SaveMatrix:
        reportErrors(core.SaveMatrix(e.text.toStdString()));
        break;
    case Verb::ClearMatrix:
        reportErrors(core.ClearMatrix());
        break;
    case Verb::Guard:
        reportErrors(core.SetOutputGuard(e.text, e.value));
        break;
    case Verb::PauseKey:
        core.ToggleOutputPause("the pause key");
        break;
    case Verb::Check:
        reportErrors(core.StartRecognitionCheck(e.seed));
        break;
    case Verb::CheckEnd:
        core.EndRecognitionCheck();
        break;
    }
}

void ReplaySession::advanceClock()
{
    m_ports->clock.Advance(FramePeriod(m_core->State()));
}

std::vector<std::pair<int, int>> ReplaySession::takeFrameKeys()
{
    std::vector<std::pair<int, int>> out;
    for (const RecordedKey& k : m_ports->keys.Keys)
        out.emplace_back(k.Message, k.KeyCode);
    m_ports->keys.ClearKeys();
    return out;
}

ReplaySession::Mode ReplaySession::mode() const
{
    if (m_core->Frames().Calibrating())
        return Mode::Calibration;
    return m_core->Recognising() ? Mode::Recognition : Mode::Idle;
}

void ReplaySession::beginFrame()
{
    m_passesAtFrameStart = m_core->State().MatchPasses;
    m_channelRunsAtFrameStart = m_core->State().Diagram.Channels.Runs;
    m_frameRan = false;
    m_reported = Mode::Idle;
}

void ReplaySession::runDueFrame()
{
    // The wait ends on the virtual clock: the stop check, then the next frame,
    // or the calibration's ending and what follows it. A wait the events made
    // longer runs on until its frame.
    m_ports->clock.RunDueTimers();
    while (!m_frameRan && mode() != Mode::Idle && m_ports->clock.RunNextTimer()) {
    }
}

bool ReplaySession::startLoop()
{
    return m_core->StartStop();
}

bool ReplaySession::startCalibration()
{
    const CommandErrors errors = m_core->StartCalibration();
    if (!errors.empty()) {
        reportErrors(errors);
        return false;
    }
    return true;
}

int ReplaySession::Run()
{
    if (!prepare())
        return 2;

    const int pass = static_cast<int>(m_frames.size());
    if (m_options.repeat > std::numeric_limits<int>::max() / pass) {
        fail(QStringLiteral("--repeat %1 makes more frames than can be counted").arg(m_options.repeat));
        return 2;
    }
    const int n = pass * m_options.repeat;
    // The events of the next frame already ran in the wait of this one.
    bool eventsRan = false;

    for (int i = 0; i < n; ++i) {
        if (!show(i % pass))
            return 2;
        const std::vector<Event>& events = m_events[i % pass];
        if (!eventsRan) {
            beginFrame();
            // Idle: the frame's events run now; one that starts a loop runs the
            // loop's first frame at once, and the rest run in that frame's wait.
            std::size_t next = 0;
            while (next < events.size()) {
                const Mode before = mode();
                runEvent(events[next++]);
                if (before == Mode::Idle && mode() != Mode::Idle)
                    break;
            }
            // Like the first pass, every pass starts the loop before its first
            // frame unless that frame's first event is idle.
            if (i % pass == 0 && mode() == Mode::Idle && !(events.size() > 0 && events.front().verb == Verb::Idle)
                && next == events.size())
                startLoop();
            // A calibration's first frame follows its start at once.
            if (!m_frameRan && mode() != Mode::Idle)
                m_ports->clock.RunDueTimers();
            while (next < events.size())
                runEvent(events[next++]);
        }
        if (!screenRead())
            return 2;
        writeFrame(i, m_frameRan ? m_reported : Mode::Idle);

        // The wait of frame i: the clock runs to the next frame, the next
        // image appears and its events run; then the stop check and the next
        // frame, on that image.
        advanceClock();
        eventsRan = false;
        if (i + 1 >= n)
            break;
        if (mode() != Mode::Idle) {
            if (!show((i + 1) % pass))
                return 2;
            for (const Event& e : m_events[(i + 1) % pass])
                runEvent(e);
            eventsRan = true;
            if (!screenRead())
                return 2;
            beginFrame();
            runDueFrame();
        }
    }
    if (!screenRead())
        return 2;
    writeDumps();
    return m_failed ? 2 : 0;
}

void ReplaySession::writeFrame(int frame, Mode mode)
{
    ApplicationCore& core = *m_core;
    const TrackerState& s = core.State();
    std::string line = "{\"frame\": " + std::to_string(frame) + ", \"mode\": \"" + modeName(static_cast<int>(mode))
        + "\", \"decision\": " + std::to_string(s.Decision) + ", \"best_cell\": " + std::to_string(s.BestCell)
        + ", \"best_w\": " + std::to_string(s.BestW) + ", \"track\": [" + std::to_string(s.TrackX) + ", "
        + std::to_string(s.TrackY) + "], \"cells\": ";
    std::vector<int> cells;
    if (s.MatchPasses != m_passesAtFrameStart) {
        for (int k = 1; k <= s.CellCount && k < static_cast<int>(s.CellResult.size()); ++k)
            cells.push_back(s.CellResult[static_cast<std::size_t>(k)].W);
    }
    line += JsonArray(cells) + ", \"keys\": [";
    const auto keys = takeFrameKeys();
    if (m_options.keysOnly && keys.empty())
        return;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i)
            line += ", ";
        line += "[" + std::to_string(keys[i].first) + ", " + std::to_string(keys[i].second) + "]";
    }
    line += "], \"stats\": " + JsonString(s.StatisticsLine);
    // Only while the guards or the recognition check hold the output back.
    std::string held;
    for (const auto& [on, word] : {std::pair{s.GuardState.Paused, "paused"}, std::pair{s.GuardState.Frozen, "frozen"},
                                   std::pair{s.GuardState.Checking, "checking"}}) {
        if (on)
            held += (held.empty() ? "" : " ") + std::string(word);
    }
    if (!held.empty())
        line += ", \"output\": \"" + held + "\"";
    // While the recognition check runs: the prompt running or coming next,
    // and whether it asks now; once, in the frame it ended in, its result.
    if (s.GuardState.Checking) {
        const RecognitionCheck::Now now = core.Check().Current();
        line += ", \"check\": {\"prompt\": " + std::to_string(now.prompt)
            + ", \"asking\": " + (now.prompting ? std::to_string(now.gesture.row) : std::string("null")) + "}";
    }
    if (core.ChecksEnded() != m_checksEnded) {
        m_checksEnded = core.ChecksEnded();
        line += ", \"check_result\": " + CheckResultJson(*core.LastCheckResult());
    }
    // The channel chart's means, only in frames where it drew a column.
    if (s.Diagram.Channels.Runs != m_channelRunsAtFrameStart) {
        const auto& means = s.Diagram.Channels.Mean;
        line += ", \"channel_means\": " + JsonArray(std::vector<int>(means.begin(), means.end()));
    }
    if (mode == Mode::Calibration) {
        const AutoCalibration& c = core.Calibration();
        line += ", \"step\": " + std::to_string(c.CurrentStep()) + ", \"prompt\": " + JsonString(core.Prompt().NumberText())
            + ", \"eye\": [" + std::to_string(static_cast<long long>(RoundHalfEven(c.EyeX()))) + ", "
            + std::to_string(static_cast<long long>(RoundHalfEven(c.EyeY()))) + "], \"blobs\": ["
            + std::to_string(c.LargestBlob()) + ", " + std::to_string(c.SecondBlob()) + "]";
    }
    line += "}\n";
    m_out << line;
    m_out.flush();
}

void ReplaySession::writeDumps()
{
    ApplicationCore& core = *m_core;
    if (!m_options.dumpMatrix.isEmpty())
        reportErrors(ErrorsOfDump(WriteBmpFile(m_options.dumpMatrix.toStdString(), core.State().MatrixBitmap, 24)));
    if (!m_options.dumpParams.isEmpty()) {
        QStringList lines;
        const QStringList values = core.Parameters().values();
        for (int r = 0; r < values.size(); ++r)
            lines.append(QStringLiteral("%1=%2").arg(r + 1).arg(values.at(r)));
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += line.toUtf8() + "\n";
        if (!WriteFileAtomically(m_options.dumpParams, bytes))
            fail(m_options.dumpParams + QStringLiteral(": cannot write"));
    }
}

} // namespace okulon::replay
