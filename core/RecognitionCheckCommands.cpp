// The application core's commands of the recognition check.
#include "ApplicationCore.h"

#include "AtomicFile.h"
#include "CommandSupport.h"
#include "OutputGuards.h"
#include "RecognitionCheckReport.h"
#include "SampleMatrix.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace okulon {

using namespace command_support;

namespace {

// The gestures of the matrix in force, with the eyes the calibration script
// shows for them (when it can be read).
std::vector<CheckGesture> GesturesOf(const TrackerState& s, IParameters& params, const std::string& programFolder)
{
    // The counts become vector sizes below, where a negative one would turn into a huge number.
    const int rows = std::max(0, static_cast<int>(s.MatrixRows));
    const int cols = std::max(0, static_cast<int>(s.MatrixCols));
    std::vector<bool> hasSample(static_cast<std::size_t>(rows), false);
    std::vector<bool> hasKey(static_cast<std::size_t>(rows), false);
    for (int r = 0; r < rows; ++r) {
        // Cells are numbered from 1, row by row, while rows count from 0: with 5 columns, row 2
        // and column 3 give cell 2 * 5 + 3 = 13.
        for (int c = 1; c <= cols; ++c)
            if (CellFilled(s, r * cols + c))
                hasSample[static_cast<std::size_t>(r)] = true;
        // RowKeys may be shorter than the matrix; a row beyond its end counts as having no key.
        hasKey[static_cast<std::size_t>(r)] =
            r < static_cast<int>(s.RowKeys.size()) && s.RowKeys[static_cast<std::size_t>(r)].KeyCode > 0;
    }
    CalibrationStepTable table{};
    int steps = 0;
    const std::string folder = WithoutTrailingSeparator(programFolder);
    // A script that is not found or cannot be read leaves steps at 0, and the gestures are then
    // made without the table instead of failing the check.
    if (const auto file = ResolveCalibrationScript(folder, params.GetParamText(Param::CalibrationScript))) {
        const ScriptReadResult read = ReadCalibrationScript(*file, table);
        if (!read.error)
            steps = read.stepCount;
    }
    return CheckGestures(hasSample, hasKey, steps > 0 ? &table : nullptr, steps);
}

} // namespace

// The refusals all come before the first change of state, so a refused check neither starts the
// loop nor holds back keys.
CommandErrors ApplicationCore::StartRecognitionCheck(std::uint32_t seed)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        if (check_.Running())
            return {"The recognition check runs already: close its window or press F2 to end it"};
        if (!AnyCellFilled(state_))
            return {"The matrix of samples is empty: take the samples first (a right click on the eye in the video "
                    "picture and a cell of the matrix window, or the automatic calibration), then check the "
                    "recognition"};
        const std::vector<CheckGesture> gestures = GesturesOf(state_, parameters_, ctx_.ProgramFolder);
        if (gestures.empty())
            return {"There is nothing to check: no row below the first (the open eyes) holds a sample and has a key. "
                    "Take a sample of the closed eyes into such a row first, then check the recognition"};

        // Remembered for FinishCheck, which stops the loop only if the check started it. A loop
        // still running with a stop requested counts as stopped.
        checkStartedLoop_ = !loop_.Running() || state_.StopRequested;
        if (checkStartedLoop_)
            scheduler_.StartStopClick();
        state_.GuardState.Checking = true;
        // A key held down at this moment would otherwise stay down for the whole check, since no
        // keys are sent until it ends.
        okulon::ReleaseHeldKeys(ctx_, "the recognition check began");
        // Decisions counted before the check must not be taken for an answer to its first prompt.
        decisionsSeen_ = state_.GuardState.DecisionsCounted;
        const std::uint32_t now = ctx_.Clock->TickCount();
        check_.Begin(PlanRecognitionCheck(gestures, seed), now);
        ctx_.LogEvent("Recognition check started: " + std::to_string(check_.PromptCount()) + " prompts for "
                      + std::to_string(gestures.size()) + (gestures.size() == 1 ? " gesture" : " gestures")
                      + "; no keys are sent until it ends");
        if (checkView_)
            checkView_->CheckProgress(check_);
        return {};
    });
}

// Does nothing when no check runs, so it may be called at any time.
void ApplicationCore::EndRecognitionCheck()
{
    if (check_.Running())
        FinishCheck();
}

// Compares the decision count with the last one seen to tell whether a decision is new. The
// decision's value alone would not do, as the same gesture made twice gives the same value.
void ApplicationCore::CheckFrame()
{
    if (!check_.Running())
        return;
    // Three cases reach Frame: empty when nothing was decided since the last call, -1 for a
    // decision below 10, and otherwise the decision less 10. A decision of 12 gives 2, one of 3
    // gives -1.
    std::optional<int> fired;
    if (state_.GuardState.DecisionsCounted != decisionsSeen_) {
        decisionsSeen_ = state_.GuardState.DecisionsCounted;
        const int decision = state_.GuardState.DeliveredDecision;
        fired = decision >= 10 ? decision - 10 : -1;
    }
    // A false answer means that the check is over, and the view then hears CheckEnded instead of
    // progress.
    if (!check_.Frame(state_.FrameStartTick, fired)) {
        FinishCheck();
        return;
    }
    if (checkView_)
        checkView_->CheckProgress(check_);
}

void ApplicationCore::FinishCheck()
{
    lastCheck_ = check_.End();
    ++checksEnded_;
    state_.GuardState.Checking = false;
    ctx_.LogEvent(CheckSummaryLine(*lastCheck_));
    // The loop may have been stopped during the check; StartStop would then start it again, so it
    // is called only while the loop really runs.
    if (checkStartedLoop_ && loop_.Running() && !state_.StopRequested)
        StartStop();
    checkStartedLoop_ = false;
    // Told last, when the result is stored and the check's marks are cleared, so the view finds
    // the finished state if it asks.
    if (checkView_)
        checkView_->CheckEnded(*lastCheck_);
}

// The path is handed back in file even when writing fails. A profile "my.work.ini" gives a name
// beginning "my.work-check-" in the profile's folder, as only the last extension is cut off;
// without a profile, profileFolder_ and "okulon" are used.
CommandErrors ApplicationCore::SaveCheckResult(const CheckResult& result, QString& file)
{
    const QFileInfo profile(profiles_.profileFileName());
    const QString folder = profile.fileName().isEmpty() ? profileFolder_ : profile.absolutePath();
    const QString base = profile.completeBaseName().isEmpty() ? QStringLiteral("okulon") : profile.completeBaseName();
    file = QDir(folder).filePath(base + QStringLiteral("-check-")
                                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                 + QStringLiteral(".csv"));
    if (!WriteFileAtomically(file, QByteArray::fromStdString(CheckResultCsv(result))))
        return {"The result could not be written to " + QDir::toNativeSeparators(file).toStdString()};
    ctx_.LogEvent("The recognition check's result was saved to " + QDir::toNativeSeparators(file).toStdString());
    return {};
}

} // namespace okulon
