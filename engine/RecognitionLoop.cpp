#include "RecognitionLoop.h"

#include "Capture.h"
#include "Configuration.h"
#include "FrameTiming.h"
#include "Matching.h"
#include "Numbers.h"
#include "OutputGuards.h"
#include "SampleMatrix.h"
#include "Statistics.h"
#include "ViewBatch.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace okulon {

namespace {

constexpr int FramesPerRateUpdate = 10;

std::uint32_t Now(const EngineContext& ctx)
{
    return ctx.Clock ? ctx.Clock->TickCount() : 0;
}

KeyAction KeyForDecision(const TrackerState& s, int decision)
{
    if (decision == 0)
        return s.NoSampleKey;
    const int row = decision - 10;
    // A decision for a row without a key entry (the matrix shrank since) is inert.
    if (row < 0 || row >= static_cast<int>(s.RowKeys.size()))
        return {};
    return s.RowKeys[static_cast<std::size_t>(row)];
}

// Checks 3 and 4 of the time-frame rule for the decision being counted.
void CountDecision(EngineContext& ctx, const KeyAction& key)
{
    TrackerState& s = ctx.S;
    // The count stops one past TimeFrame. With TimeFrame at the largest 16-bit
    // value it cannot go past it; it then holds and fires no second time.
    bool counted = false;
    if (s.TimeFrameCount <= s.TimeFrame && s.TimeFrameCount < std::numeric_limits<std::int16_t>::max()) {
        ++s.TimeFrameCount;
        counted = true;
    }
    if (s.TimeFrameCount < s.TimeFrame)
        s.ActionFired = false;
    if (s.TimeFrameCount == s.TimeFrame && counted) {
        // Counted long enough but not yet held long enough: the next frame
        // counts up to the time frame again and asks once more.
        if (!HoldTimeReached(s)) {
            s.TimeFrameCount = static_cast<std::int16_t>(s.TimeFrame - 1);
            s.ActionFired = false;
            return;
        }
        DeliverGuardedAction(ctx, key);
        s.ActionFired = true;
        s.GuardState.DeliveredDecision = s.PrevDecision;
        ++s.GuardState.DecisionsCounted;
    }
}

} // namespace

void SendKey(EngineContext& ctx, int message, std::int32_t keyCode)
{
    if (ctx.Keys)
        ctx.Keys->SendKey(message, keyCode, ctx.S.UseSendMessage);
}

void DeliverAction(EngineContext& ctx, const KeyAction& key)
{
    std::vector<std::int32_t>& held = ctx.S.HeldKeys;
    std::vector<std::uint32_t>& since = ctx.S.GuardState.HeldSince;
    since.resize(held.size(), ctx.S.FrameStartTick);
    switch (key.Action) {
    case ActionKeyDown:
        SendKey(ctx, WmKeyDown, key.KeyCode);
        if (std::find(held.begin(), held.end(), key.KeyCode) == held.end()) {
            held.push_back(key.KeyCode);
            since.push_back(ctx.S.FrameStartTick);
        }
        break;
    case ActionKeyUp:
        SendKey(ctx, WmKeyUp, key.KeyCode);
        for (std::size_t i = held.size(); i-- > 0;) {
            if (held[i] == key.KeyCode) {
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
                since.erase(since.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        break;
    case ActionPress:
        SendKey(ctx, WmKeyDown, key.KeyCode);
        SendKey(ctx, WmKeyUp, key.KeyCode);
        break;
    default:
        break;
    }
}

void ApplyTimeFrameRule(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    const int d = s.Decision;
    const KeyAction key = KeyForDecision(s, d);
    const KeyAction& none = s.NoSampleKey;

    if (d >= 10 && d != s.PrevDecision && key.KeyCode > 0) {
        if (s.ActionFired)
            s.TimeFrameCount = 0;
        s.PrevDecision = static_cast<std::int16_t>(d);
        NoteCountedDecision(s);
    }
    if (d == 0 && s.PrevDecision != 0 && none.KeyCode > 0) {
        if (s.ActionFired)
            s.TimeFrameCount = 0;
        s.PrevDecision = 0;
        NoteCountedDecision(s);
    }
    if (d >= 10 && d == s.PrevDecision && key.KeyCode > 0)
        CountDecision(ctx, key);
    if (d == 0 && s.PrevDecision == 0 && none.KeyCode > 0)
        CountDecision(ctx, none);
}

RecognitionLoop::RecognitionLoop(EngineContext& ctx)
    : ctx_(ctx)
{
    // The loop is created with the main window, which leaves the engine idle.
    ctx_.S.StopRequested = true;
}

StartStopResult RecognitionLoop::StartStopClick()
{
    TrackerState& s = ctx_.S;
    const bool wasStopped = s.StopRequested;
    s.StopRequested = !wasStopped;
    if (!wasStopped) {
        ctx_.View().StartStopChanged(false, ctx_.Message(Msg::Start));
        StopHandling();
        return StartStopResult::Stopped;
    }
    ctx_.View().StartStopChanged(true, ctx_.Message(Msg::Stop));
    StartHandling();
    return StartStopResult::Started;
}

void RecognitionLoop::StopHandling()
{
    TrackerState& s = ctx_.S;
    s.StopRequested = true;
    ctx_.View().SizeCaptureFrame(s.TargetWidth, s.TargetHeight);
    ctx_.View().SetCaptureFrameVisible(true);
    ctx_.LogMessage(Msg::Stop, "");
}

void RecognitionLoop::StartHandling()
{
    TrackerState& s = ctx_.S;
    IParameters& P = ctx_.Params;
    IViews& views = ctx_.View();

    // Loop settings. The minimum match value is read once: the minimum cell
    // score below is the same value.
    s.Wlim = SaturateInt16(P.GetParamInt(Param::Wlim));
    if (auto held = ReadTrackingSettings(ctx_))
        ctx_.LogEvent(*held);

    views.SizeCaptureFrame(s.TargetWidth, s.TargetHeight);
    views.SetCaptureFrameVisible(false);

    CorrectSampleSize(ctx_);

    // A blank sample picture (white), the main window shown, the structure drawn.
    s.SamplePicture.Fill(White);
    views.SamplePictureChanged();
    views.SetCaptureFrameVisible(false);
    views.ShowMainWindow();
    DrawStructureOverlay(ctx_);
    // The first grab follows at once: the frame must be gone from the screen by then.
    views.WaitForScreenRepaint();

    // Where the capture frame window is now.
    s.StopRequested = false;
    int left = s.CaptureOrigin.X;
    int top = s.CaptureOrigin.Y;
    views.CaptureFramePosition(left, top);
    s.CaptureOrigin = {SaturateInt16(left), SaturateInt16(top)};

    // Reset the decision and the tracking; TimeFrameCount and ActionFired
    // carry over from the previous run.
    s.MinCellScore = s.Wlim;
    s.PrevDecision = 0;
    s.GuardState.DecisionSinceTick = Now(ctx_);
    s.LossCount = 0;
    if (!s.Live.Points.empty() && s.Live.Count > 0)
        s.PointCount = SaturateInt16(s.Live.Count);
    s.TrackX = static_cast<std::int16_t>(s.TargetWidth / 2);
    s.TrackY = static_cast<std::int16_t>(s.TargetHeight / 2);

    // The receiver is looked up here only. The key sink keeps the window it
    // found; the state only records whether there is one.
    const bool found = ctx_.Keys && ctx_.Keys->FindReceiver(s.ReceiverCaption);
    s.ReceiverWindow = found ? 1 : 0;

    ListAvailableSamples(ctx_);
    s.CurrentRow = 0;
    s.CurrentCol = 0;

    ctx_.LogMessage(Msg::Start, "");

    processingMs_ = 0;
    running_ = true;
}

void RecognitionLoop::RunFrame()
{
    if (!running_)
        return;
    TrackerState& s = ctx_.S;
    // The views hear of the frame once, when it is done.
    ViewBatch batch(ctx_);

    s.FrameStartTick = Now(ctx_);
    // A frame without a picture is skipped: matching a stale or black picture
    // could decide a cell and send a key nobody asked for. The decision being
    // counted neither advances nor restarts; only the time of the frame passes.
    const bool pictured = s.CellMode == -1 || CaptureFrame(ctx_);
    if (pictured && s.CellMode >= 0 && s.PointCount >= 0) {
        s.Decision = 0;
        MatchFrame(ctx_, StatisticsReport::AtFrameEnd);
        // A picture that stands still decides nothing: the count neither
        // advances nor restarts until it moves again.
        if (!NoteCapturedPicture(ctx_)) {
            ApplyTimeFrameRule(ctx_);
            FollowPauseGesture(ctx_);
        }
    }
    ReleaseOverlongKeys(ctx_);
    ctx_.View().VideoChanged();

    // Frame rate over the processing time of ten frames (the waits do not count).
    const std::uint32_t elapsed = TicksBetween(s.FrameStartTick, Now(ctx_));
    const std::int64_t total = static_cast<std::int64_t>(processingMs_) + elapsed;
    processingMs_ = static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
    ++frameCount_;
    if (processingMs_ < 1)
        processingMs_ = 1;
    if (frameCount_ == FramesPerRateUpdate) {
        s.FpsValue = 10000.0 / processingMs_;
        frameCount_ = 0;
        processingMs_ = 0;
    }

    s.StatisticsLine = StatisticsLine(s);
    ctx_.View().StatisticsChanged();
}

std::uint32_t RecognitionLoop::NextFrameDueTick() const
{
    return okulon::NextFrameDueTick(ctx_.S);
}

std::uint32_t RecognitionLoop::MsUntilNextFrame() const
{
    return okulon::MsUntilNextFrame(ctx_.S, Now(ctx_));
}

bool RecognitionLoop::FinishFrame()
{
    if (!running_)
        return false;
    if (ctx_.S.StopRequested) {
        running_ = false;
        return false;
    }
    return true;
}

bool RecognitionLoop::AutoStartTick(bool mainWindowVisible)
{
    if (!autoStartEnabled_)
        return false;
    if (ctx_.Params.GetParamInt(Param::AutomaticRecognition) != 1 || !mainWindowVisible)
        return false;
    autoStartEnabled_ = false;
    ctx_.S.FrameStartTick = Now(ctx_);
    return true;
}

} // namespace okulon
