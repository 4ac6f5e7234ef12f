// The application core: its parts wired together, start-up and exit. The
// commands of each area are in the files named after it.
#include "ApplicationCore.h"

#include "OutputGuardSettings.h"

#include "CommandSupport.h"

#include "ParameterTable.h"
#include "QtTimers.h"

#include <QFileInfo>

#include <memory>
#include <utility>

namespace okulon {

using namespace command_support;

// The core's own prompt: it remembers what it was told and passes it on to
// the prompt window once the windows exist.
class ApplicationCore::RelayPrompt : public ICalibrationPrompt {
public:
    ICalibrationPrompt* window = nullptr;

    void EyeAction(int code) override
    {
        ICalibrationPrompt::EyeAction(code);
        if (window)
            window->EyeAction(code);
    }
    void EyeResize(int percent) override
    {
        ICalibrationPrompt::EyeResize(percent);
        if (window)
            window->EyeResize(percent);
    }
    void SetNumberText(const std::string& text) override
    {
        ICalibrationPrompt::SetNumberText(text);
        if (window)
            window->SetNumberText(text);
    }
    void MoveTo(int left, int top) override
    {
        ICalibrationPrompt::MoveTo(left, top);
        if (window)
            window->MoveTo(left, top);
    }
    void SetVisible(bool visible) override
    {
        ICalibrationPrompt::SetVisible(visible);
        if (window)
            window->SetVisible(visible);
    }
    void Repaint() override
    {
        if (window)
            window->Repaint();
    }
    void ScreenSize(int& width, int& height) const override
    {
        if (window)
            window->ScreenSize(width, height);
        else
            ICalibrationPrompt::ScreenSize(width, height);
    }
};

void ApplicationCore::SetPromptWindow(ICalibrationPrompt* window)
{
    if (ownPrompt_)
        ownPrompt_->window = window;
}

namespace {

// Every file beside the program; the folder as the path gives it (empty for
// a bare name), so that the files are named exactly after the path.
ProgramFolders FoldersBeside(const QString& programPath)
{
    QString folder = programPath.left(programPath.size() - QFileInfo(programPath).fileName().size());
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return {folder, folder, folder, false};
}

QString PathIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

ApplicationCore::ApplicationCore(const QString& programPath, CorePorts ports)
    : ApplicationCore(QFileInfo(programPath).fileName(), FoldersBeside(programPath), ports)
{
}

ApplicationCore::ApplicationCore(const QString& programName, const ProgramFolders& folders, CorePorts ports)
    : dataFolder_(QFileInfo(PathIn(folders.data, programName)).absolutePath())
    , profileFolder_(QFileInfo(PathIn(folders.profile, programName)).absolutePath())
    , localisation_(parameters_, profileFolder_)
    , programLog_(ports.Log ? nullptr
                            : std::make_unique<EventLog>(folders.withLogFile ? PathIn(folders.log, programName)
                                                                             : QString()))
    , keyGuard_(ports.Keys, ports.Log ? ports.Log : programLog_.get())
    , globalKeys_(ports.Injector, ports.Log ? ports.Log : programLog_.get())
    , delivery_(keyGuard_, globalKeys_, ports.Log ? ports.Log : programLog_.get(),
                [this] { return state_.Guards.GlobalDelivery; })
    , profiles_(parameters_, localisation_, PathIn(folders.profile, programName))
    , files_([this] { return profiles_.profileFileName().toStdString(); })
    , ctx_(state_, parameters_)
    , ownPrompt_(ports.Prompt ? nullptr : std::make_unique<RelayPrompt>())
    , prompt_(ports.Prompt ? ports.Prompt : ownPrompt_.get())
    , loop_(ctx_)
    , calibration_(ctx_, *ports.Clock, *prompt_, ports.Sound)
    , ownTimers_(ports.Timers ? nullptr : std::make_unique<QtTimers>())
    , scheduler_(loop_, calibration_, *ports.Clock, ports.Timers ? *ports.Timers : *ownTimers_)
{
    scheduler_.SetFrameGate([this] { return !Busy(); });
    scheduler_.OnCalibrationEnded = [this](bool startRecognition) { CalibrationEnded(startRecognition); };
    scheduler_.OnFrameFailed = [this](const std::string& error) {
        ctx_.LogEvent("Recognition stopped: a frame failed: " + error);
    };
    scheduler_.OnFrameDone = [this] { CheckFrame(); };
    // Stopping recognition (F2) ends a check that runs.
    scheduler_.OnLoopEnded = [this] { EndRecognitionCheck(); };
    ctx_.Log = ports.Log ? ports.Log : programLog_.get();
    ctx_.Messages = &localisation_;
    ctx_.Screen = ports.Screen;
    ctx_.Views = ports.Views;
    ctx_.Files = &files_;
    ctx_.Clock = ports.Clock;
    ctx_.Sound = ports.Sound;
    hotKeys_ = ports.HotKeys;
    // Every key is spaced, then goes the way the profile says: through the
    // guard, so that none reaches our own windows by their title, or into the
    // system's input, where none goes while one of them has the focus.
    spacing_ = std::make_unique<KeySpacing>(delivery_, *ports.Clock, ports.Timers ? *ports.Timers : *ownTimers_,
                                            [this] { return state_.Guards.MinKeyDownMs; });
    ctx_.Keys = spacing_.get();
    ctx_.ProgramFolder = (dataFolder_ + QLatin1Char('/')).toStdString();
    profiles_.setAutoSaveNotice([this](const QString& text) { ctx_.LogEvent(text.toStdString()); });
    profiles_.setRefusedValueNotice([this](const QString& text) { ctx_.LogEvent(text.toStdString()); });
    profiles_.setOwnSections(
        [this](const IniDocument& ini) {
            for (const QString& error : ReadOutputGuards(ini, state_.Guards))
                pendingErrors_.push_back(error.toStdString());
            ClaimPauseKey();
        },
        [this](IniDocument& ini) { WriteOutputGuards(ini, state_.Guards); });
    profiles_.setApplyConfiguration([this](const QString& file) {
        const CommandErrors errors = Apply(file);
        pendingErrors_.insert(pendingErrors_.end(), errors.begin(), errors.end());
    });
}

ApplicationCore::~ApplicationCore() = default;

void ApplicationCore::ReleaseHeldKeys()
{
    okulon::ReleaseHeldKeys(ctx_, "its key-up was sent at exit");
}

CommandErrors ApplicationCore::TakeErrors()
{
    return std::exchange(pendingErrors_, {});
}

CommandErrors ApplicationCore::LoadStartUpProfile(const QString& file, const QString& overrides, QChar pairSeparator,
                                                  QChar valueSeparator)
{
    return RunCommand([&]() -> CommandErrors {
        CommandErrors errors;
        if (QFileInfo(file).isDir()) {
            // Read as a missing profile; the save at exit fails and says so.
            errors.push_back(Quoted(file) + " is a folder, not a profile; no profile was read");
            ctx_.LogEvent(errors.back());
        }
        profiles_.setProfileFileName(file);
        profiles_.LoadSettingsFile(file, true, overrides, pairSeparator, valueSeparator);
        profiles_.ApplyCurrentSettings();
        const CommandErrors applied = TakeErrors();
        errors.insert(errors.end(), applied.begin(), applied.end());
        return errors;
    });
}

CommandErrors ApplicationCore::LoadBuiltInDefaultsWithoutSaving()
{
    profiles_.disableSaving();
    return LoadBuiltInDefaults();
}

CommandErrors ApplicationCore::LoadBuiltInDefaults()
{
    return RunCommand([&]() -> CommandErrors {
        profiles_.setProfileFileName(QString()); // no profile file: no matrix file is named after one
        parameters_.setValues(BuiltinValues());
        localisation_.ApplyCurrentLanguage();
        CommandErrors errors = Apply(QString());
        const CommandErrors again = Apply(QString());
        errors.insert(errors.end(), again.begin(), again.end());
        return errors;
    });
}

bool ApplicationCore::SaveProfileForExit(int frameLeft, int frameTop)
{
    parameters_.SetParamInt(Param::TargetLeft, frameLeft);
    parameters_.SetParamInt(Param::TargetTop, frameTop);
    // Running without a profile was told at start-up: nothing is meant to
    // be written, so nothing failed.
    if (profiles_.savingDisabled())
        return true;
    return SaveProfileLogged(QString());
}

void ApplicationCore::StopForExit()
{
    queuedStartStops_ = 0;
    state_.PointCount = 0;
    state_.StopRequested = true;
    scheduler_.Stop();
    // With the stop requested this ends a running loop at once: no further frame.
    loop_.FinishFrame();
    if (calibration_.Running()) {
        calibration_.RequestEnd();
        calibration_.BeginEnding();
        calibration_.FinishEnding();
    }
    // A check that runs ends with the program: its partial result goes to
    // the log, no window shows it.
    if (check_.Running()) {
        checkView_ = nullptr;
        FinishCheck();
    }
    ReleaseHeldKeys();
    spacing_->Flush();
    if (hotKeys_)
        hotKeys_->Release();
    if (SamplesAtRisk())
        WriteRecoveryFile(state_.MatrixBitmap, "as the program closed");
}

void ApplicationCore::LogExit()
{
    ctx_.LogMessage(Msg::Exit, "");
    if (ctx_.Log)
        ctx_.Log->WriteLog(std::string(), LogCode::FileStampedLine);
}

bool ApplicationCore::ShutDown()
{
    const bool saved = profiles_.savingDisabled() || SaveProfileLogged(QString());
    StopForExit();
    LogExit();
    return saved;
}

void ApplicationCore::LogLine(const std::string& text, int code)
{
    if (ctx_.Log)
        ctx_.Log->WriteLog(text, code);
}

void ApplicationCore::SetOwnWindowCaptions(std::function<bool(const std::string&)> isOwnWindowCaption)
{
    keyGuard_.SetOwnWindowCaptions(std::move(isOwnWindowCaption));
}

void ApplicationCore::SetOwnWindowFocused(std::function<bool()> ownWindowFocused)
{
    globalKeys_.SetOwnWindowFocused(std::move(ownWindowFocused));
}

void ApplicationCore::SetDeliveryChosenHandler(std::function<void(bool global)> handler)
{
    delivery_.SetOnChosen(std::move(handler));
}

} // namespace okulon
