#include "ApplicationCore.h"

#include "BuiltinTexts.h"
#include "ChannelWeights.h"
#include "Configuration.h"
#include "MatrixFiles.h"
#include "Numbers.h"
#include "RecognitionDriver.h"
#include "StructureFile.h"

#include <QFileInfo>

#include <utility>

namespace okulon {

// Marks a command in progress for as long as it runs.
class ApplicationCore::CommandScope {
public:
    explicit CommandScope(ApplicationCore& core)
        : core_(core)
    {
        ++core_.busyDepth_;
    }
    ~CommandScope() { --core_.busyDepth_; }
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

} // namespace

template <typename Command>
CommandErrors ApplicationCore::RunCommand(Command&& command)
{
    if (Busy())
        return Refused();
    CommandScope scope(*this);
    return command();
}

ApplicationCore::ApplicationCore(const QString& programPath, CorePorts ports)
    : programPath_(programPath)
    , programFolder_(QFileInfo(programPath).absolutePath())
    , localisation_(parameters_, programFolder_)
    , programLog_(ports.Log ? nullptr : std::make_unique<EventLog>(programPath))
    , profiles_(parameters_, localisation_, programPath)
    , files_([this] { return profiles_.profileFileName().toStdString(); })
    , ctx_(state_, parameters_)
    , ownPrompt_(ports.Prompt ? nullptr : std::make_unique<ICalibrationPrompt>())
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
    ctx_.Keys = ports.Keys;
    ctx_.ProgramFolder = (programFolder_ + QLatin1Char('/')).toStdString();
    profiles_.setApplyConfiguration([this](const QString& file) {
        const CommandErrors errors = Apply(file);
        pendingErrors_.insert(pendingErrors_.end(), errors.begin(), errors.end());
    });
}

ApplicationCore::~ApplicationCore() = default;

CommandErrors ApplicationCore::Apply(const QString& configFile)
{
    return ApplyConfiguration(ctx_, configFile.toStdString()).Errors;
}

CommandErrors ApplicationCore::TakeErrors()
{
    return std::exchange(pendingErrors_, {});
}

CommandErrors ApplicationCore::LoadStartUpProfile(const QString& file, const QString& overrides, QChar pairSeparator,
                                                  QChar valueSeparator)
{
    return RunCommand([&]() -> CommandErrors {
        profiles_.setProfileFileName(file);
        profiles_.LoadSettingsFile(file, true, overrides, pairSeparator, valueSeparator);
        profiles_.ApplyCurrentSettings();
        return TakeErrors();
    });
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

bool ApplicationCore::ShutDown()
{
    const bool saved = profiles_.SaveProfileFile(QString());
    ctx_.LogMessage(Msg::Exit, "");
    if (ctx_.Log)
        ctx_.Log->WriteLog(std::string(), LogCode::FileStampedLine);
    return saved;
}

bool ApplicationCore::SaveProfileForExit(int frameLeft, int frameTop)
{
    parameters_.SetParamInt(Param::TargetLeft, frameLeft);
    parameters_.SetParamInt(Param::TargetTop, frameTop);
    return profiles_.SaveProfileFile(QString());
}

void ApplicationCore::StopForExit()
{
    state_.PointCount = 0;
    state_.StopRequested = true;
    if (driver_)
        driver_->Stop();
}

void ApplicationCore::LogExit()
{
    ctx_.LogMessage(Msg::Exit, "");
    if (ctx_.Log)
        ctx_.Log->WriteLog(std::string(), LogCode::FileStampedLine);
}

void ApplicationCore::LogLine(const std::string& text, int code)
{
    if (ctx_.Log)
        ctx_.Log->WriteLog(text, code);
}

void ApplicationCore::DriveFromEventLoop(std::function<bool()> mainWindowVisible)
{
    driver_ = std::make_unique<RecognitionDriver>(loop_);
    driver_->SetFrameGate([this] { return !Busy(); });
    driver_->StartAutoStartTimer(std::move(mainWindowVisible));
}

bool ApplicationCore::StartStop()
{
    if (Busy())
        return false;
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
        if (!Recognising() && state_.TargetWidth > 0 && state_.TargetHeight > 0) {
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
        CopyTargetAreaToVideo(ctx_);
        views.SetCaptureFrameVisible(true);
        DrawStructureOverlay(ctx_);
        return {};
    });
}

CommandErrors ApplicationCore::SetTargetSide(Param side, int value)
{
    return RunCommand([&]() -> CommandErrors {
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
    return RunCommand([&] { return ErrorsOf(LoadMatrixCommand(ctx_, path, profiles_.profileFileName().toStdString())); });
}

CommandErrors ApplicationCore::SaveMatrix(const std::string& path)
{
    return RunCommand([&] { return ErrorsOf(SaveMatrixFile(ctx_, path)); });
}

CommandErrors ApplicationCore::ClearMatrix()
{
    return RunCommand([&]() -> CommandErrors {
        okulon::ClearMatrix(ctx_);
        return {};
    });
}

CommandErrors ApplicationCore::ExportSampleFolder(const std::string& folder)
{
    return RunCommand([&] { return ErrorsOf(okulon::ExportSampleFolder(ctx_, folder)); });
}

CommandErrors ApplicationCore::ImportSampleFolder(const std::string& folder)
{
    return RunCommand([&] { return ErrorsOf(okulon::ImportSampleFolder(ctx_, folder)); });
}

CommandErrors ApplicationCore::LoadStructure(const std::string& path)
{
    return RunCommand([&] { return ErrorsOf(LoadStructureFile(ctx_, path)); });
}

CommandErrors ApplicationCore::SetChannelWeights()
{
    return RunCommand([&] { return ErrorsOf(SetChannelsFormula(ctx_).Error); });
}

CommandErrors ApplicationCore::StartCalibration()
{
    return RunCommand([&] { return ErrorsOf(calibration_.Start()); });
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
        profiles_.LoadSettingsFile(file, apply);
        return TakeErrors();
    });
}

bool ApplicationCore::SaveProfile(const QString& file)
{
    if (Busy())
        return false;
    CommandScope scope(*this);
    return profiles_.SaveProfileFile(file);
}

CommandErrors ApplicationCore::ResetProfile()
{
    return RunCommand([&]() -> CommandErrors {
        ctx_.LogMessage(Msg::RestoringDefaults, "");
        if (!profiles_.ResetProfileFile())
            return {"the default profile could not be written"};
        return TakeErrors();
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
        switch (localisation_.LoadLanguageFile(file)) {
        case Localisation::LoadResult::Applied:
            return {};
        case Localisation::LoadResult::Missing:
            return {"The language file \"" + file.toStdString() + "\" does not exist"};
        case Localisation::LoadResult::Unreadable:
            return {"The language file \"" + file.toStdString() + "\" cannot be read"};
        case Localisation::LoadResult::WrongLineCount:
            break;
        }
        return {"The language file \"" + file.toStdString() + "\" does not have the lines of a language"};
    });
}

bool ApplicationCore::DumpCurrentLanguage()
{
    if (Busy())
        return false;
    CommandScope scope(*this);
    return localisation_.DumpCurrentLanguage();
}

} // namespace okulon
