// The application core: everything the program, the replay tool and the
// windows share, wired once. It owns the parameter store, the languages, the
// profiles, the event log, the tracker state with its engine context, the
// files the configuration loads, the recognition loop and the automatic
// calibration, and offers the user's commands as functions.
//
// Callers read the state through State() and change it only through the
// commands. A command that runs while another one is still in progress (the
// event loop runs inside a few commands: the configuration's settle step, the
// caption walk, a window's repaint wait) is refused with CommandBusy, and the
// recognition frames wait until the command has finished. Start/Stop is the
// exception: its presses are never refused but carried out in order once the
// command in progress has ended.
#pragma once

#include "AutoCalibration.h"
#include "RecognitionCheck.h"
#include "TargetPlacement.h"
#include "ConfigurationFiles.h"
#include "EngineContext.h"
#include "KeyDelivery.h"
#include "Localisation.h"
#include "OwnWindowGuard.h"
#include "ParameterStore.h"
#include "Profiles.h"
#include "FrameScheduler.h"
#include "RecognitionLoop.h"
#include "SampleMatrix.h"
#include "EventLog.h"
#include "UserFolders.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace okulon {

class QtTimers;

// The backends of the engine's ports. Clock is required; the rest may be null.
struct CorePorts {
    IScreenSource* Screen = nullptr;
    IClock* Clock = nullptr;
    // The timers the frames are scheduled with. Null: Qt's, on the event loop.
    ITimers* Timers = nullptr;
    IKeySink* Keys = nullptr;
    ISound* Sound = nullptr;
    IViews* Views = nullptr;
    // Null: a prompt that only remembers what it was told.
    ICalibrationPrompt* Prompt = nullptr;
    // Null: the event log file beside the program (and the log window's lines).
    IEventLog* Log = nullptr;
    // The pause key's claim on the desktop. Null: no pause key can be claimed
    // (the pause stays in the main window's menu).
    IHotKeys* HotKeys = nullptr;
    // The system's keyboard input, for Delivery=global. Null: such keys go
    // nowhere (and Start says so).
    IKeyInjector* Injector = nullptr;
};

// Hears how the recognition check goes: at its start and in every frame
// while it runs, and once with the result when it ends.
class IRecognitionCheckView {
public:
    virtual ~IRecognitionCheckView() = default;
    virtual void CheckProgress(const RecognitionCheck& check) = 0;
    virtual void CheckEnded(const CheckResult& result) = 0;
};

// Errors a command shows; empty when it succeeded.
using CommandErrors = std::vector<std::string>;

// The text of a command refused because another one is still in progress.
inline constexpr const char* CommandBusy = "another command is still in progress";

// The file that keeps the samples not yet saved when they are about to be
// discarded: beside the profile and named after it. The name does not end in
// "bmp", so the matrix file's fallbacks never load it by themselves; the file
// is a BMP picture all the same, for the "load Matrix of Samples" command.
QString RecoveryMatrixFileFor(const QString& profileFile);

class ApplicationCore {
public:
    // programPath names the program file: its folder holds the structure,
    // sound and language files, and the default profile and the log file are
    // named after it.
    ApplicationCore(const QString& programPath, CorePorts ports);
    // The shipped files in folders.data; the default profile and the log file
    // named after programName ("okulon") in folders.profile and folders.log.
    ApplicationCore(const QString& programName, const ProgramFolders& folders, CorePorts ports);
    ~ApplicationCore();
    ApplicationCore(const ApplicationCore&) = delete;
    ApplicationCore& operator=(const ApplicationCore&) = delete;

    // What the windows read.
    const TrackerState& State() const { return state_; }
    const ParameterStore& Parameters() const { return parameters_; }
    // A number parameter as the engine reads it: a value that is no number is
    // first repaired from the built-in defaults.
    std::int32_t ParameterInt(Param p) { return parameters_.GetParamInt(p); }
    // The store itself, for a set-up without windows (the tests); the windows
    // edit it through the commands of the settings grid below.
    ParameterStore& EditableParameters() { return parameters_; }
    const Localisation& Languages() const { return localisation_; }
    const Profiles& ProfileFiles() const { return profiles_; }
    // Where the windows keep their places.
    IWindowPlaces& WindowPlaces() { return profiles_; }
    // The languages and the profiles themselves, for a set-up without windows
    // (the tests).
    Localisation& EditableLanguages() { return localisation_; }
    Profiles& EditableProfiles() { return profiles_; }
    // The program's event log; null when the ports named another log.
    EventLog* ProgramLog() { return programLog_.get(); }
    // Where the shipped files are read from.
    QString DataFolder() const { return dataFolder_; }
    // Where the default profile lies and -profile= names are looked for.
    QString ProfileFolder() const { return profileFolder_; }
    bool Busy() const { return busyDepth_ > 0; }

    // Start-up: the profile loaded with apply (with the command line's
    // overrides), then the configuration applied once more.
    CommandErrors LoadStartUpProfile(const QString& file, const QString& overrides = QString(),
                                     QChar pairSeparator = u'&', QChar valueSeparator = u'=');
    // Start-up without a profile file: the built-in values, the language they
    // name, and the configuration applied twice.
    CommandErrors LoadBuiltInDefaults();
    // Start-up when the profile's folder could not be made: the built-in
    // values, and neither the profile nor the window places are saved.
    CommandErrors LoadBuiltInDefaultsWithoutSaving();
    bool SavingDisabled() const { return profiles_.savingDisabled(); }
    // The close of the main window, in three steps; the windows are hidden and
    // closed between them.
    // 1. The capture frame's position into the target's left and top, then
    //    the profile saved. False (and logged) when it could not be written;
    //    true without writing when saving is disabled.
    bool SaveProfileForExit(int frameLeft, int frameTop);
    // 2. Everything stopped: no structure points, the recognition loop and
    //    its frame timer stopped, a running calibration ended, a key still
    //    held down released, and the samples not yet saved kept in the
    //    recovery file.
    void StopForExit();
    // 3. The exit line of the event log, then the empty line of the log file.
    void LogExit();
    // The three steps at once, for a run without windows (the target's
    // position stays as the parameters hold it).
    bool ShutDown();
    // A line of the windows' own commands in the event log.
    void LogLine(const std::string& text, int code);

    // Recognition. The frames run on the timers of the ports (see
    // FrameScheduler). The automatic start, once armed, decides every second
    // whether to start recognition.
    void ArmAutomaticStart(std::function<bool()> mainWindowVisible);
    // The Start/Stop command. True when it started the loop. A press while
    // another command is in progress is carried out right after that
    // command ends, in the order of the presses (and returns false).
    bool StartStop();
    bool Recognising() const { return loop_.Running(); }
    // When the frames of recognition and of the calibration run.
    FrameScheduler& Frames() { return scheduler_; }

    // The samples.
    // True when the matrix of samples has changed since it was last loaded
    // from or saved to a matrix file (or blanked by the configuration).
    bool HasUnsavedSamples() const { return state_.MatrixRevision != savedRevision_; }
    // Where those samples go when they are about to be discarded.
    QString RecoveryMatrixFile() const;
    CommandErrors PlaceTargetByMouse(MouseButton button, int x, int y);
    // A press on the main window's video picture. While recognition is
    // stopped the target area is grabbed first, with the capture frame hidden,
    // so that a sample is taken from what the screen shows now and not from
    // the last frame of the previous run.
    CommandErrors PressOnVideo(MouseButton button, int x, int y);
    // The capture frame was dropped at (left, top): the target area moves
    // there, and the screen under it is copied into the video picture (as it
    // is on the screen) while the frame is hidden; the channel planes are
    // filled from the same place.
    CommandErrors DropCaptureFrame(int left, int top);
    // The capture frame's size commands: the width or height stored, then
    // the configuration applied.
    CommandErrors SetTargetSide(Param side, int value);
    // The capture frame was moved or activated.
    void SetCaptureOrigin(int left, int top);
    // The check mark of "structure on video".
    void SetStructureOnVideo(bool show);
    // The user showed or hid a window, or a part of the main window: its view
    // parameter (32-34, 61-67) becomes 1 or 0. Any other parameter is left
    // alone; false tells so.
    bool SetViewShown(Param view, bool shown);
    // The settings grid: a value or a comment typed into row `row` (no row,
    // no change), and the width the user gave the value column (refused
    // outside the store's limits: false, the width unchanged).
    void EditParameterValue(int row, const QString& text);
    void EditParameterComment(int row, const QString& text);
    bool SetValueColumnWidth(int width);
    // The diagram windows' client sizes and whether they are on the screen;
    // the engine sizes and redraws their pictures.
    void ResizeStripes(int width, int height);
    void DrawStripeLabels();
    void SetStripesShown(bool shown);
    void ResizeChannelDiagram(int width, int height);
    void SetChannelDiagramShown(bool shown);
    void ResizeStructuresDiagram(int width, int height);
    void SetStructuresDiagramShown(bool shown);
    // NotSampling also while another command is in progress.
    ArmResult ArmCell(int k);
    CommandErrors ExchangeCells(int first, int second);
    CommandErrors LoadMatrix(const std::string& path);
    CommandErrors SaveMatrix(const std::string& path);
    CommandErrors ClearMatrix();
    CommandErrors ExportSampleFolder(const std::string& folder);
    CommandErrors ImportSampleFolder(const std::string& folder);
    CommandErrors LoadStructure(const std::string& path);
    CommandErrors SetChannelWeights();

    // The automatic calibration. Its frames and its ending run on the timers
    // of the ports, like recognition's.
    // While it runs, Start, Set Current, the profile, matrix and structure
    // commands and a second calibration are refused.
    CommandErrors StartCalibration();
    // F11 released in the main window.
    void EndCalibration();
    AutoCalibration& Calibration() { return calibration_; }
    // The prompt window, once it exists: what the calibration tells the
    // prompt reaches it from then on (the core keeps a copy either way).
    void SetPromptWindow(ICalibrationPrompt* window);
    const ICalibrationPrompt& Prompt() const { return *prompt_; }

    // Settings and languages.
    CommandErrors SetParameter(int n, const std::string& text);
    CommandErrors ApplyCurrentSettings(); // "Set Current"
    CommandErrors LoadProfile(const QString& file, bool apply);
    bool SaveProfile(const QString& file);
    CommandErrors ResetProfile();
    // The built-in values into the grid; no file, no configuration applied.
    CommandErrors ResetSettingsOnly();
    CommandErrors SetLanguage(const QString& name);
    // A language file chosen by the user; a file that is missing, unreadable or
    // of the wrong length changes nothing and says why.
    CommandErrors LoadLanguageFile(const QString& file);
    bool DumpCurrentLanguage();

    // The captions of a window that a language sets (null when the window
    // goes), what to do once a language is applied, and how the windows catch
    // up while a language is applied.
    void SetLocalisedWindow(Localisation::Window window, ICaptioned* captions)
    {
        localisation_.setLocalisedWindow(window, captions);
    }
    void SetLanguageAppliedHandler(std::function<void()> handler) { localisation_.setLanguageApplied(std::move(handler)); }
    void SetProcessPendingEvents(std::function<void()> process)
    {
        localisation_.setProcessPendingEvents(std::move(process));
    }

    // The output guards (the profile's [Okulon] section): what is in force,
    // and one of them set from text as the settings page does. A refused
    // value is said, and the guard keeps its value. A new pause key is
    // claimed at once.
    const OutputGuardSettings& OutputGuards() const { return state_.Guards; }
    CommandErrors SetOutputGuard(const QString& key, const QString& value);
    // The output paused: recognition goes on, no key is sent, a held key is
    // released. how says what did it ("the menu", "the pause key").
    bool OutputPaused() const { return state_.GuardState.Paused; }
    void SetOutputPaused(bool paused, const std::string& how);
    void ToggleOutputPause(const std::string& how) { SetOutputPaused(!OutputPaused(), how); }

    // The recognition check: a scripted session that asks for each gesture
    // of the matrix several times while recognition runs with no key sent,
    // and counts what was recognised (see RecognitionCheck). Refused while a
    // command or the calibration runs, or while it runs already, and with no
    // gesture to ask for (what to do first is said). A stopped recognition is
    // started for it, and stopped again when it ends. seed mixes the order.
    CommandErrors StartRecognitionCheck(std::uint32_t seed);
    // Ends the check early (its window closed): a partial result. Stopping
    // recognition (F2) does the same.
    void EndRecognitionCheck();
    bool CheckingRecognition() const { return check_.Running(); }
    const RecognitionCheck& Check() const { return check_; }
    // The result of the last check, and how many checks have ended.
    const std::optional<CheckResult>& LastCheckResult() const { return lastCheck_; }
    int ChecksEnded() const { return checksEnded_; }
    // The check's window, once it exists (null: none).
    void SetRecognitionCheckView(IRecognitionCheckView* view) { checkView_ = view; }
    // Writes result as a CSV file beside the profile, named after it and the
    // time (okulon-check-20261214-103000.csv); file receives its path.
    CommandErrors SaveCheckResult(const CheckResult& result, QString& file);

    // Tells which window captions are the program's own: keys are never sent
    // to such a receiver.
    void SetOwnWindowCaptions(std::function<bool(const std::string& caption)> isOwnWindowCaption);
    // Tells whether one of the program's own windows has the keyboard focus:
    // key-downs to be typed into the system's input are dropped meanwhile.
    void SetOwnWindowFocused(std::function<bool()> ownWindowFocused);
    // Hears at every Start whether the keys are typed into the system's input
    // (Delivery=global): the windows then show without taking the focus.
    void SetDeliveryChosenHandler(std::function<void(bool global)> handler);

private:
    class CommandScope;
    // Runs command as a user command: refused while another one is in progress.
    template <typename Command>
    CommandErrors RunCommand(Command&& command);
    CommandErrors Apply(const QString& configFile);
    // One Start/Stop press, with no other command in progress.
    bool PressStartStop();
    // The presses that came in while a command was in progress.
    void RunQueuedStartStops();
    // The refusal of a command that must wait for the end of a running
    // calibration; empty when none runs.
    CommandErrors RefusedDuringCalibration() const;
    void CalibrationEnded(bool startRecognition);
    CommandErrors TakeErrors();
    // Whether the matrix holds samples not yet saved that a reload or the exit would lose.
    bool SamplesAtRisk() const;
    // Writes picture, the samples not yet saved, to the recovery file before
    // they are discarded; occasion completes the text. Returns the text it
    // logged: where the file is and how to load it back, or why it could not
    // be written.
    std::string WriteRecoveryFile(const Bitmap& picture, const std::string& occasion);
    // The matrix file the configuration would read now (parameter 51 or the
    // profile's fallbacks); empty when there is none.
    std::string ConfiguredMatrixFile();
    // The matrix now corresponds to that file (it was read, written or
    // cleared, which names no file).
    void NoteMatrixFileInForce();
    void ReleaseHeldKeys();
    // The pause key of the guards claimed on the desktop, or given back when
    // there is none; a key that cannot be claimed is told once. A profile
    // read claims only a key other than the one last tried; the settings page
    // claims the key it sets again.
    enum class PauseKeyClaim { IfNew, Again };
    void ClaimPauseKey(PauseKeyClaim claim = PauseKeyClaim::IfNew);
    // The check's frame, after each recognition frame; its end.
    void CheckFrame();
    void FinishCheck();

    // The profile saved into file (empty: the current profile); a failure is logged.
    bool SaveProfileLogged(const QString& file);

    QString dataFolder_;
    QString profileFolder_;
    ParameterStore parameters_;
    Localisation localisation_;
    std::unique_ptr<EventLog> programLog_;
    OwnWindowGuard keyGuard_;
    GlobalKeys globalKeys_;
    KeyDelivery delivery_;
    Profiles profiles_;
    TrackerState state_;
    ConfigurationFiles files_;
    EngineContext ctx_;
    class RelayPrompt;
    std::unique_ptr<RelayPrompt> ownPrompt_;
    ICalibrationPrompt* prompt_;
    RecognitionLoop loop_;
    AutoCalibration calibration_;
    std::unique_ptr<QtTimers> ownTimers_;
    FrameScheduler scheduler_;
    // Every key the engine sends starts here (see KeyDelivery).
    std::unique_ptr<KeySpacing> spacing_;
    RecognitionCheck check_;
    IRecognitionCheckView* checkView_ = nullptr;
    std::optional<CheckResult> lastCheck_;
    int checksEnded_ = 0;
    // The check started recognition: it stops it at its end.
    bool checkStartedLoop_ = false;
    std::uint32_t decisionsSeen_ = 0;
    CommandErrors pendingErrors_;
    int busyDepth_ = 0;
    // Start/Stop presses waiting for the command in progress to end.
    int queuedStartStops_ = 0;
    bool drainingStartStops_ = false;
    // The state's MatrixRevision when the matrix last matched a file.
    std::uint64_t savedRevision_ = 0;
    IHotKeys* hotKeys_ = nullptr;
    // The pause key last tried, so that a key that cannot be claimed is told once.
    std::string pauseKeyTried_;
    // The matrix file the configuration resolved to when the matrix last
    // matched it, or was read, written or cleared by a command.
    std::string matrixFileInForce_;
};

} // namespace okulon
