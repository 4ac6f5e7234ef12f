#include "ApplicationCore.h"

#include "BuiltinTexts.h"
#include "ChannelWeights.h"
#include "CalibrationDriver.h"
#include "Configuration.h"
#include "Diagrams.h"
#include "ImageFiles.h"
#include "MatrixFiles.h"
#include "Numbers.h"
#include "RecognitionDriver.h"
#include "SampleMatrix.h"
#include "StructureFile.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace okulon {

// Marks a command in progress for as long as it runs. When the outermost
// command ends, the Start/Stop presses that came in meanwhile are carried out.
class ApplicationCore::CommandScope {
public:
    explicit CommandScope(ApplicationCore& core)
        : core_(core)
    {
        ++core_.busyDepth_;
    }
    ~CommandScope() noexcept(false)
    {
        if (--core_.busyDepth_ == 0 && std::uncaught_exceptions() == 0)
            core_.RunQueuedStartStops();
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    ApplicationCore& core_;
};

namespace {

CommandErrors Refused()
{
    return {CommandBusy};
}

CommandErrors ErrorsOf(const std::optional<std::string>& error)
{
    return error ? CommandErrors{*error} : CommandErrors{};
}

// Matrix files are written with 24 bits per pixel; the recovery file is one.
constexpr int RecoveryBitsPerPixel = 24;

bool AnyCellFilled(const TrackerState& s)
{
    for (int k = 1; k <= s.CellCount; ++k)
        if (CellFilled(s, k))
            return true;
    return false;
}

std::string Quoted(const QString& text)
{
    return "\"" + text.toStdString() + "\"";
}

} // namespace

QString RecoveryMatrixFileFor(const QString& profileFile)
{
    return profileFile + QStringLiteral(".recovered-samples");
}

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

template <typename Command>
CommandErrors ApplicationCore::RunCommand(Command&& command)
{
    if (Busy())
        return Refused();
    CommandScope scope(*this);
    return command();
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
    , profiles_(parameters_, localisation_, PathIn(folders.profile, programName))
    , files_([this] { return profiles_.profileFileName().toStdString(); })
    , ctx_(state_, parameters_)
    , ownPrompt_(ports.Prompt ? nullptr : std::make_unique<RelayPrompt>())
    , prompt_(ports.Prompt ? ports.Prompt : ownPrompt_.get())
    , loop_(ctx_)
    , calibration_(ctx_, *ports.Clock, *prompt_, ports.Sound)
{
    ctx_.Log = ports.Log ? ports.Log : programLog_.get();
    ctx_.Messages = &localisation_;
    ctx_.Screen = ports.Screen;
    ctx_.Views = ports.Views;
    ctx_.Files = &files_;
    ctx_.Clock = ports.Clock;
    // Every key goes through the guard, so none can reach our own windows.
    ctx_.Keys = &keyGuard_;
    ctx_.ProgramFolder = (dataFolder_ + QLatin1Char('/')).toStdString();
    profiles_.setAutoSaveNotice([this](const QString& text) { ctx_.LogEvent(text.toStdString()); });
    profiles_.setRefusedValueNotice([this](const QString& text) { ctx_.LogEvent(text.toStdString()); });
    profiles_.setApplyConfiguration([this](const QString& file) {
        const CommandErrors errors = Apply(file);
        pendingErrors_.insert(pendingErrors_.end(), errors.begin(), errors.end());
    });
}

ApplicationCore::~ApplicationCore() = default;

CommandErrors ApplicationCore::Apply(const QString& configFile)
{
    // The configuration reloads the matrix file named by the parameters, which
    // would replace the samples taken since the last load or save. They stay
    // in memory instead when the configuration changes nothing they depend
    // on, judged conservatively once the new geometry and structure are in
    // force: the matrix file is the one the matrix last came from or went to
    // (parameter 51 and the profile's fallbacks, resolved to the file that
    // would be read; a file changed on disk since is not noticed), and the
    // matrix shape, the sample size, the size of the point tables and the
    // points the structure lays are all the same (HeldSamplesFit). Anything
    // else reloads; the samples then go to the recovery file first, and the
    // command says where it is.
    std::optional<HeldSamples> held;
    if (SamplesAtRisk())
        held = HoldSamples(state_);
    CommandErrors errors;
    bool asked = false;
    bool kept = false;
    const ApplyResult result = ApplyConfiguration(ctx_, configFile.toStdString(), [&] {
        asked = true;
        const std::string file = ConfiguredMatrixFile();
        const bool sameFile = file == matrixFileInForce_;
        matrixFileInForce_ = file;
        if (!held)
            return false;
        if (sameFile && HeldSamplesFit(state_, *held)) {
            RestoreHeldSamples(ctx_, std::move(*held));
            ctx_.LogEvent("The samples not yet saved were kept: the matrix of samples was not read again");
            kept = true;
            return true;
        }
        errors.push_back(WriteRecoveryFile(held->Picture, "before the matrix of samples was reloaded"));
        return false;
    });
    if (held && !asked)
        errors.push_back(WriteRecoveryFile(held->Picture, "before the matrix of samples was reloaded"));
    // Unless they were kept, the matrix now holds what its file holds, or nothing.
    if (!kept)
        savedRevision_ = state_.MatrixRevision;
    errors.insert(errors.end(), result.Errors.begin(), result.Errors.end());
    return errors;
}

std::string ApplicationCore::ConfiguredMatrixFile()
{
    return ResolveMatrixFile(ctx_, parameters_.GetParamText(Param::SamplesFolder),
                             profiles_.profileFileName().toStdString());
}

void ApplicationCore::NoteMatrixFileInForce()
{
    matrixFileInForce_ = ConfiguredMatrixFile();
}

QString ApplicationCore::RecoveryMatrixFile() const
{
    const QString profile = profiles_.profileFileName();
    return RecoveryMatrixFileFor(profile.isEmpty() ? profiles_.defaultProfileFile() : profile);
}

bool ApplicationCore::SamplesAtRisk() const
{
    // A matrix without a filled cell holds nothing worth keeping (it was cleared).
    return HasUnsavedSamples() && AnyCellFilled(state_);
}

std::string ApplicationCore::WriteRecoveryFile(const Bitmap& picture, const std::string& occasion)
{
    const QString file = RecoveryMatrixFile();
    std::string text;
    if (auto error = WriteBmpFile(file.toStdString(), picture, RecoveryBitsPerPixel))
        text = "The samples not yet saved could not be written to " + Quoted(file) + " " + occasion + ": " + *error;
    else
        text = "The samples not yet saved were written to " + Quoted(file) + " " + occasion +
               "; to get them back, load that file with Samples \xE2\x80\xBA Choose Matrix of Samples";
    ctx_.LogEvent(text);
    return text;
}

void ApplicationCore::ReleaseHeldKeys()
{
    for (const std::int32_t key : state_.HeldKeys) {
        okulon::SendKey(ctx_, WmKeyUp, key);
        ctx_.LogEvent("Key " + std::to_string(key) + " was still held down: its key-up was sent at exit");
    }
    state_.HeldKeys.clear();
}

bool ApplicationCore::SaveProfileLogged(const QString& file)
{
    if (profiles_.SaveProfileFile(file))
        return true;
    const QString name = file.isEmpty() ? profiles_.profileFileName() : file;
    if (name.isEmpty())
        ctx_.LogEvent("The settings were not saved: no profile file is named");
    else
        ctx_.LogEvent("The profile " + Quoted(name) + " could not be written; the file keeps its previous content");
    return false;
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
        QStringList defaults;
        for (int row = 0; row < static_cast<int>(builtin::DefaultSettings.size()); ++row)
            defaults.append(ParameterStore::defaultLine(row));
        parameters_.setValues(defaults);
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
    if (driver_)
        driver_->Stop();
    if (calibrationDriver_)
        calibrationDriver_->Stop();
    // With the stop requested this ends a running loop at once: no further frame.
    loop_.FinishFrame();
    if (calibration_.Running()) {
        calibration_.RequestEnd();
        calibration_.BeginEnding();
        calibration_.FinishEnding();
    }
    ReleaseHeldKeys();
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

void ApplicationCore::DriveFromEventLoop(std::function<bool()> mainWindowVisible)
{
    driver_ = std::make_unique<RecognitionDriver>(loop_);
    calibrationDriver_ = std::make_unique<CalibrationDriver>(calibration_, *ctx_.Clock, [this] { return !Busy(); });
    QObject::connect(calibrationDriver_.get(), &CalibrationDriver::ended,
                     [this](bool startRecognition) { CalibrationEnded(startRecognition); });
    driver_->SetFrameGate([this] { return !Busy(); });
    driver_->StartAutoStartTimer(std::move(mainWindowVisible));
}

bool ApplicationCore::StartStop()
{
    if (Busy()) {
        // The event loop turns inside a few commands (a repaint wait, the
        // settle step), so a quick press can arrive in the middle of one,
        // even of the previous press. It counts all the same: it is carried
        // out as soon as that command ends, after the presses before it.
        ++queuedStartStops_;
        return false;
    }
    return PressStartStop();
}

void ApplicationCore::RunQueuedStartStops()
{
    if (drainingStartStops_)
        return;
    drainingStartStops_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{drainingStartStops_};
    // Presses that come in while one of them runs join the end of the queue.
    while (queuedStartStops_ > 0) {
        --queuedStartStops_;
        PressStartStop();
    }
}

bool ApplicationCore::PressStartStop()
{
    if (calibration_.Running()) {
        ctx_.LogEvent("Start/Stop was not carried out: the automatic calibration runs; it starts recognition "
                      "by itself when it ends");
        return false;
    }
    CommandScope scope(*this);
    if (driver_) {
        const bool wasRunning = loop_.Running() && !state_.StopRequested;
        driver_->StartStopClick();
        return !wasRunning && loop_.Running();
    }
    return loop_.StartStopClick() == StartStopResult::Started;
}

void ApplicationCore::RunFrame()
{
    loop_.RunFrame();
}

bool ApplicationCore::FinishFrame()
{
    return loop_.FinishFrame();
}

CommandErrors ApplicationCore::PlaceTargetByMouse(MouseButton button, int x, int y)
{
    return RunCommand([&]() -> CommandErrors {
        okulon::PlaceTargetByMouse(ctx_, button, x, y);
        return {};
    });
}

CommandErrors ApplicationCore::PressOnVideo(MouseButton button, int x, int y)
{
    return RunCommand([&]() -> CommandErrors {
        // While a calibration runs the frame stays hidden and the frames are its own.
        if (!Recognising() && !calibration_.Running() && state_.TargetWidth > 0 && state_.TargetHeight > 0) {
            IViews& views = ctx_.View();
            views.SetCaptureFrameVisible(false);
            views.WaitForScreenRepaint();
            CaptureFrame(ctx_);
            views.SetCaptureFrameVisible(true);
        }
        okulon::PlaceTargetByMouse(ctx_, button, x, y);
        return {};
    });
}

CommandErrors ApplicationCore::DropCaptureFrame(int left, int top)
{
    return RunCommand([&]() -> CommandErrors {
        state_.CaptureOrigin = {SaturateInt16(left), SaturateInt16(top)};
        parameters_.SetParamInt(Param::TargetLeft, state_.CaptureOrigin.X);
        parameters_.SetParamInt(Param::TargetTop, state_.CaptureOrigin.Y);
        IViews& views = ctx_.View();
        views.SetCaptureFrameVisible(false);
        views.WaitForScreenRepaint();
        CaptureFrame(ctx_);
        ShowCaptureUnmirrored(state_);
        views.SetCaptureFrameVisible(true);
        DrawStructureOverlay(ctx_);
        return {};
    });
}

CommandErrors ApplicationCore::SetTargetSide(Param side, int value)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        parameters_.SetParamInt(side, value);
        return Apply(QString());
    });
}

void ApplicationCore::SetCaptureOrigin(int left, int top)
{
    state_.CaptureOrigin = {SaturateInt16(left), SaturateInt16(top)};
}

void ApplicationCore::SetStructureOnVideo(bool show)
{
    state_.ShowStructureOnVideo = show;
}

bool ApplicationCore::SetViewShown(Param view, bool shown)
{
    static constexpr Param Views[] = {
        Param::ShowStructure,      Param::ShowStatistics,        Param::ShowVideo,
        Param::ShowAboutWindow,    Param::ShowSettingsWindow,    Param::ShowMatrixWindow,
        Param::ShowStripesDiagram, Param::ShowStructuresDiagram, Param::ShowChannelsDiagram,
        Param::ShowEventLog,
    };
    if (std::find(std::begin(Views), std::end(Views), view) == std::end(Views))
        return false;
    parameters_.SetParamInt(view, shown ? 1 : 0);
    return true;
}

void ApplicationCore::EditParameterValue(int row, const QString& text)
{
    parameters_.setValue(row, text);
}

void ApplicationCore::EditParameterComment(int row, const QString& text)
{
    parameters_.setComment(row, text);
}

bool ApplicationCore::SetValueColumnWidth(int width)
{
    return parameters_.setValueColumnWidth(width);
}

void ApplicationCore::ResizeStripes(int width, int height)
{
    okulon::ResizeStripes(state_, width, height);
}

void ApplicationCore::DrawStripeLabels()
{
    okulon::DrawStripeLabels(state_);
}

void ApplicationCore::SetStripesShown(bool shown)
{
    okulon::SetStripesShown(state_, shown);
}

void ApplicationCore::ResizeChannelDiagram(int width, int height)
{
    okulon::ResizeChannelDiagram(state_, width, height);
}

void ApplicationCore::SetChannelDiagramShown(bool shown)
{
    okulon::SetChannelDiagramShown(state_, shown);
}

void ApplicationCore::ResizeStructuresDiagram(int width, int height)
{
    okulon::ResizeStructuresDiagram(state_, width, height);
}

void ApplicationCore::SetStructuresDiagramShown(bool shown)
{
    okulon::SetStructuresDiagramShown(state_, shown);
}

ArmResult ApplicationCore::ArmCell(int k)
{
    if (Busy())
        return ArmResult::NotSampling;
    CommandScope scope(*this);
    return okulon::ArmCell(ctx_, k);
}

CommandErrors ApplicationCore::ExchangeCells(int first, int second)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        if (!state_.StopRequested) {
            const std::string refusal = "Cells are exchanged only while recognition is stopped";
            ctx_.LogEvent(refusal);
            return {refusal};
        }
        return ErrorsOf(okulon::ExchangeCells(ctx_, first, second));
    });
}

CommandErrors ApplicationCore::LoadMatrix(const std::string& path)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        const std::uint64_t before = state_.MatrixRevision;
        const auto error = LoadMatrixCommand(ctx_, path, profiles_.profileFileName().toStdString());
        // A file read empties the matrix first; an empty choice, or no file
        // found, leaves the matrix (and whether it is saved) as it was.
        if (!error && state_.MatrixRevision != before) {
            savedRevision_ = state_.MatrixRevision;
            NoteMatrixFileInForce();
        }
        return ErrorsOf(error);
    });
}

CommandErrors ApplicationCore::SaveMatrix(const std::string& path)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        const auto error = SaveMatrixFile(ctx_, path);
        if (!error && !path.empty()) {
            savedRevision_ = state_.MatrixRevision;
            NoteMatrixFileInForce();
        }
        return ErrorsOf(error);
    });
}

CommandErrors ApplicationCore::ClearMatrix()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        okulon::ClearMatrix(ctx_);
        NoteMatrixFileInForce();
        return {};
    });
}

CommandErrors ApplicationCore::ExportSampleFolder(const std::string& folder)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        return ErrorsOf(okulon::ExportSampleFolder(ctx_, folder));
    });
}

CommandErrors ApplicationCore::ImportSampleFolder(const std::string& folder)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        const auto error = okulon::ImportSampleFolder(ctx_, folder);
        // The import names no matrix file, also when it stopped half-way.
        NoteMatrixFileInForce();
        return ErrorsOf(error);
    });
}

CommandErrors ApplicationCore::LoadStructure(const std::string& path)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        return ErrorsOf(LoadStructureFile(ctx_, path));
    });
}

CommandErrors ApplicationCore::SetChannelWeights()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        return ErrorsOf(SetChannelsFormula(ctx_).Error);
    });
}

CommandErrors ApplicationCore::StartCalibration()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        if (auto error = calibration_.Start()) {
            ctx_.LogEvent(*error);
            return {*error};
        }
        // The calibration starts from a cleared matrix, which names no file.
        NoteMatrixFileInForce();
        ctx_.View().CalibrationChanged(true);
        if (calibrationDriver_)
            calibrationDriver_->Begin();
        return {};
    });
}

CommandErrors ApplicationCore::RefusedDuringCalibration() const
{
    if (!calibration_.Running())
        return {};
    return {"Not while the automatic calibration runs: wait for its end, or release F11 to end it"};
}

void ApplicationCore::CalibrationEnded(bool startRecognition)
{
    ctx_.View().CalibrationChanged(false);
    if (startRecognition) {
        StartStop();
        return;
    }
    // Recognition does not start: the frame comes back, so that it can be
    // placed again.
    ctx_.View().SizeCaptureFrame(state_.TargetWidth, state_.TargetHeight);
    ctx_.View().SetCaptureFrameVisible(true);
}

void ApplicationCore::EndCalibration()
{
    calibration_.RequestEnd();
}

CommandErrors ApplicationCore::SetParameter(int n, const std::string& text)
{
    return RunCommand([&]() -> CommandErrors {
        parameters_.SetParamText(n, text);
        return {};
    });
}

CommandErrors ApplicationCore::ApplyCurrentSettings()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        profiles_.ApplyCurrentSettings();
        // A new frame rate takes effect at the next frame, not after the old wait.
        if (driver_)
            driver_->Reschedule();
        return TakeErrors();
    });
}

CommandErrors ApplicationCore::LoadProfile(const QString& file, bool apply)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); apply && !refused.empty())
            return refused;
        if (QFileInfo(file).isDir()) {
            const std::string refusal = Quoted(file) + " is a folder, not a profile; nothing was loaded";
            ctx_.LogEvent(refusal);
            return {refusal};
        }
        profiles_.LoadSettingsFile(file, apply);
        return TakeErrors();
    });
}

bool ApplicationCore::SaveProfile(const QString& file)
{
    if (Busy())
        return false;
    CommandScope scope(*this);
    return SaveProfileLogged(file);
}

CommandErrors ApplicationCore::ResetProfile()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        const QString profile = profiles_.defaultProfileFile();
        const bool hadFile = QFileInfo(profile).isFile();
        std::string refusal;
        switch (profiles_.ResetProfileFile()) {
        case Profiles::ResetResult::Reset:
            if (hadFile)
                ctx_.LogEvent("The previous default profile was kept as " +
                              Quoted(Profiles::BackupFileFor(profile)));
            return TakeErrors();
        case Profiles::ResetResult::BackupFailed:
            refusal = "The default profile " + Quoted(profile) + " was not reset: its backup " +
                      Quoted(Profiles::BackupFileFor(profile)) + " could not be written";
            break;
        case Profiles::ResetResult::WriteFailed:
            refusal = "The default profile " + Quoted(profile) + " could not be written; it keeps its previous content";
            break;
        }
        ctx_.LogEvent(refusal);
        return {refusal};
    });
}

CommandErrors ApplicationCore::ResetSettingsOnly()
{
    return RunCommand([&]() -> CommandErrors {
        profiles_.ResetSettingsToDefaults();
        return {};
    });
}

CommandErrors ApplicationCore::SetLanguage(const QString& name)
{
    return RunCommand([&]() -> CommandErrors {
        localisation_.SetLanguageByName(name);
        return {};
    });
}

CommandErrors ApplicationCore::LoadLanguageFile(const QString& file)
{
    return RunCommand([&]() -> CommandErrors {
        const QFileInfo info(file);
        switch (localisation_.LoadLanguageFile(file)) {
        case Localisation::LoadResult::Applied:
            return {};
        case Localisation::LoadResult::Missing:
            if (info.isDir())
                return {"The language file " + Quoted(file) + " is a folder"};
            return {"The language file " + Quoted(file) + " does not exist"};
        case Localisation::LoadResult::Unreadable:
            if (info.size() > Localisation::MaxLanguageFileBytes)
                return {"The language file " + Quoted(file) + " is larger than " +
                        std::to_string(Localisation::MaxLanguageFileBytes) + " bytes, too large for a language"};
            return {"The language file " + Quoted(file) + " cannot be read"};
        case Localisation::LoadResult::WrongLineCount:
            break;
        }
        return {"The language file " + Quoted(file) + " does not have the lines of a language"};
    });
}

bool ApplicationCore::DumpCurrentLanguage()
{
    if (Busy())
        return false;
    CommandScope scope(*this);
    return localisation_.DumpCurrentLanguage();
}

void ApplicationCore::SetOwnWindowCaptions(std::function<bool(const std::string&)> isOwnWindowCaption)
{
    keyGuard_.SetOwnWindowCaptions(std::move(isOwnWindowCaption));
}

} // namespace okulon
