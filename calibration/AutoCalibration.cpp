/*
 * Runs a timed sequence of steps over the captured target area: step 0 locates the eyes by
 * comparing the red plane of two frames, and each later step stores one sample in the matrix cell
 * its script line names. Start loads the step table and resets the run, then each RunFrame
 * captures, draws the overlay and checks the seconds since the step began to decide whether to
 * sample or move on. The eye position found in step 0 is the centre of the later samples. Progress
 * rests on the step index, its start tick and the done flag, which the caller polls before the two
 * ending calls.
 */
#include "AutoCalibration.h"

#include "ViewBatch.h"

#include "Capture.h"
#include "TargetPlacement.h"
#include "Configuration.h"
#include "FrameTiming.h"
#include "Matching.h"
#include "SampleMatrix.h"
#include "Numbers.h"
#include "ViewBatch.h"

#include <cmath>
#include <cstdlib>

namespace okulon {

namespace {

// Whole number as the statistics line writes it: halves away from zero.
std::string wholeNumber(float v)
{
    // std::round is used because a cast alone would cut the fraction off: 70.5 gives "71", not
    // "70".
    return std::to_string(static_cast<long long>(std::round(static_cast<double>(v))));
}

// Eyes are looked for this far inside the target area's edges.
constexpr int EyeSearchMarginPx = 10;
// The prompt window's size during a run, in percent of its design size.
constexpr int PromptScalePercent = 50;

// Names the files that were looked for.
std::string missingScriptText(const std::string& folder, const std::string& name)
{
    const auto candidates = CalibrationScriptCandidates(folder, name);
    if (candidates.empty())
        return "No calibration script is named (parameter " + std::to_string(ParamNumber(Param::CalibrationScript)) +
               "); the automatic calibration did not start";
    std::string tried;
    // Quotes each path and joins them with "nor", so two candidates read: neither "a" nor "b".
    for (const auto& candidate : candidates)
        tried += (tried.empty() ? "\"" : " nor \"") + candidate.string() + "\"";
    return "The calibration script \"" + name + "\" was not found: neither " + tried +
           " is a file; the automatic calibration did not start";
}

} // namespace

AutoCalibration::AutoCalibration(EngineContext& ctx, IClock& clock, ICalibrationPrompt& prompt, ISound* sound)
    : m_ctx(ctx)
    , m_clock(clock)
    , m_prompt(prompt)
    , m_sound(sound)
{
}

std::optional<std::string> AutoCalibration::Start()
{
    TrackerState& s = m_ctx.S;

    // Read the script before anything changes: a script that cannot be used
    // must not cost the user the samples already in the matrix.
    CalibrationStepTable table = m_table;
    // The copy still holds the previous run's steps, so their placement, picture and cell are
    // wiped before the script is read over them. Step 0 is skipped because its values are set
    // further down.
    for (int i = 1; i < static_cast<int>(table.size()); ++i) {
        table[i].placement = 0;
        table[i].eyes = 0;
        table[i].row = 0;
        table[i].column = 0;
    }
    const std::string name = m_ctx.Params.GetParamText(Param::CalibrationScript);
    const std::string folder = WithoutTrailingSeparator(m_ctx.ProgramFolder);
    // Without its script a run would only find the eyes and then start
    // recognition with an empty matrix: it does not start.
    const auto file = ResolveCalibrationScript(folder, name);
    if (!file)
        return missingScriptText(folder, name);
    const ScriptReadResult read = ReadCalibrationScript(*file, table);
    if (read.error) {
        // Only an error tied to a line gets the file name and line number in front; others are
        // passed on as they are.
        std::string message = read.error->message;
        if (read.error->line > 0)
            message = file->string() + ", line " + std::to_string(read.error->line) + ": " + message;
        return message;
    }
    const int stepCount = read.stepCount;

    // Every failure return lies above this point; from here on the run changes the matrix, the
    // prompt and the members.
    ClearMatrix(m_ctx);
    // No background window is put behind the prompt: nothing would ever show it.
    m_prompt.EyeResize(PromptScalePercent);
    int left = 0, top = 0;
    m_ctx.View().PlaceCaptureFrame(s.CaptureOrigin.X, s.CaptureOrigin.Y, s.TargetWidth, s.TargetHeight, left, top);
    setCaptureFrameVisible(false);
    int sw = 0, sh = 0;
    m_prompt.ScreenSize(sw, sh);
    m_prompt.SetVisible(true);
    m_prompt.MoveTo((sw - m_prompt.Width()) / 2, (sh - m_prompt.Height()) / 2);
    m_prompt.Repaint();

    m_table = table;
    m_stepCount = stepCount;
    // An old result would make drawOverlay show the eyes as found and could make FinishEnding
    // report success.
    m_search = BlobSearch{};
    CorrectSampleSize(m_ctx);
    m_changed.clear();

    // Step 0 is built in, not scripted. Its delay of 3 and duration of 3 give an end second of 6:
    // the first red plane is kept once 4 whole seconds have passed, the second once 7 have.
    m_table[0].delay = 3;
    m_table[0].duration = 3;
    m_table[0].eyes = 1;
    m_stepStartTick = m_clock.TickCount();
    for (int i = 0; i <= m_stepCount; ++i) {
        m_table[i].endSecond = SaturateInt16(m_table[i].delay + m_table[i].duration);
        m_table[i].done = 0;
    }

    m_step = 0;
    m_done = false;
    m_running = true;
    m_prompt.EyeAction(1);
    s.StatisticsLine = "  ";
    m_ctx.View().StatisticsChanged();
    playSound();
    // Until the search has run, the overlay's sample frame sits at the centre of the target area.
    m_eyeX = static_cast<float>(s.TargetWidth) * 0.5f;
    m_eyeY = static_cast<float>(s.TargetHeight) * 0.5f;
    return std::nullopt;
}

std::uint32_t AutoCalibration::FrameDueTick() const
{
    return NextFrameDueTick(m_ctx.S);
}

void AutoCalibration::RunFrame()
{
    TrackerState& s = m_ctx.S;
    // The views hear of the frame once, when it is done.
    ViewBatch batch(m_ctx);
    s.FrameStartTick = m_clock.TickCount();
    // Unsigned difference: stays right when the tick counter wraps.
    const long long es = static_cast<std::uint32_t>(s.FrameStartTick - m_stepStartTick) / 1000;
    const bool pictured = CaptureFrame(m_ctx);

    drawOverlay();

    if (m_table[m_step].delay - es >= 0)
        showNumber(static_cast<int>(m_table[m_step].delay - es));
    // The samples and the eye search wait for a frame with a picture: the
    // planes still hold an older one, which may show the eyes otherwise.
    if (!pictured)
        return;

    // The comparison is strict and es is in whole seconds, so a delay of 3 fires at 4000 ms. The
    // done mark keeps later frames of the same step from sampling again.
    if (es > m_table[m_step].delay && m_table[m_step].done == 0) {
        m_table[m_step].done = 1;
        sampleMoment(m_table[m_step]);
    }

    // Tested after the sample moment, so a scripted step still takes its sample when one late
    // frame passes both limits.
    if (es > m_table[m_step].endSecond)
        endStep();

    // Second countdown of step 0, towards the closing of the search: 2, 1, 0 for es of 4, 5, 6.
    // Once endStep has moved on, the step is no longer 0 and this stays silent.
    if (es > m_table[m_step].delay && m_step == 0)
        showNumber(static_cast<int>(m_table[0].endSecond - es));
}

void AutoCalibration::drawOverlay()
{
    TrackerState& s = m_ctx.S;
    const int rx = RoundToInt16(m_eyeX);
    const int ry = RoundToInt16(m_eyeY);
    // A largest blob above zero means that the eye search of this run has succeeded; cell 1 then
    // supplies the structure points drawn around the eye.
    if (m_search.largestBlob > 0) {
        s.VideoPen = SearchPen;
        if (s.ShowStructureOnVideo && s.CellCount >= 1 && s.SampleMatrix.size() > 1) {
            const std::vector<SamplePoint>& cell = s.SampleMatrix[1].Points;
            // Offsets come from files and may be anything: the sums are formed wide.
            for (int p = 1; p <= s.PointCount && p < static_cast<int>(cell.size()); ++p)
                SetPixelAt(s.Video, static_cast<long long>(rx) + cell[static_cast<std::size_t>(p)].Dx,
                           static_cast<long long>(ry) + cell[static_cast<std::size_t>(p)].Dy, s.StructureColor);
        }
    } else {
        s.VideoPen = IdlePen;
    }
    const int hw = s.HalfSampleWidth;
    const int hh = s.HalfSampleHeight;
    FrameRect(s.Video, rx - hw, ry - hh, rx + hw, ry + hh, s.VideoPen);
    m_ctx.View().VideoChanged();
}

// In step 0, keeps the red plane of the open eyes and then asks for them to be closed. In other
// steps, places a sample at the eye and lets MatchFrame store it in the step's cell.
void AutoCalibration::sampleMoment(CalibrationStep& step)
{
    TrackerState& s = m_ctx.S;
    if (m_step == 0) {
        keepRed(RedFrame::Before);
        m_prompt.EyeAction(4);
        return;
    }
    const int hw = s.HalfSampleWidth;
    const int hh = s.HalfSampleHeight;
    int cx = RoundToInt16(m_eyeX);
    int cy = RoundToInt16(m_eyeY);
    // Shifts the centre so that the whole sample lies inside the target area. With a target 140
    // wide and a half width of 20, a centre of 130 becomes 120. The upper limit is applied last,
    // so it wins if both cannot be met.
    if (cx < hw)
        cx = hw;
    if (cy < hh)
        cy = hh;
    if (cx + hw > s.TargetWidth)
        cx = s.TargetWidth - hw;
    if (cy + hh > s.TargetHeight)
        cy = s.TargetHeight - hh;
    CaptureFrame(m_ctx);
    m_ctx.View().VideoChanged();
    s.CaptureRequested = false;
    s.CellMode = -1;
    PlaceSample(m_ctx, cx, cy);
    s.CaptureRequested = true;
    // A negative row would name no cell; it is treated like any other cell
    // outside the matrix.
    if (step.row >= 0 && step.row < s.MatrixRows && step.column > 0 && step.column <= s.MatrixCols) {
        // Rows count from 0 and columns from 1, while cells count from 1: with 4 columns, row 1
        // and column 2 give cell 6.
        s.CellMode = static_cast<std::int16_t>(s.MatrixCols * step.row + step.column);
        MatchFrame(m_ctx);
        CaptureFrame(m_ctx);
        m_prompt.SetNumberText("0");
        playSound();
    } else {
        m_ctx.LogMessage(Msg::SamplesNotAdded,
                         " T = " + std::to_string(step.row) + ", C = " + std::to_string(step.column));
    }
}

// Closes the current step and sets up the next. After step 0 a positive threshold searches for the
// eyes, zero takes the centre of the target area as the eye, and a negative one does neither.
void AutoCalibration::endStep()
{
    TrackerState& s = m_ctx.S;
    const std::int16_t threshold = SaturateInt16(m_ctx.Params.GetParamInt(Param::BrightnessThreshold));
    if (m_step == 0) {
        if (threshold > 0) {
            playSound();
            keepRed(RedFrame::After);
            m_prompt.EyeAction(1);
            m_eyeX = 0;
            m_eyeY = 0;
            searchEyes(threshold);
        } else if (threshold == 0) {
            m_eyeX = static_cast<float>(s.TargetWidth / 2);
            m_eyeY = static_cast<float>(s.TargetHeight / 2);
            reportEyes();
        }
        playSound();
    }
    ++m_step;
    m_prompt.EyeAction(m_table[m_step].eyes);
    int sw = 0, sh = 0;
    m_prompt.ScreenSize(sw, sh);
    const PromptPosition at = PlacePrompt(m_table[m_step].placement, sw, sh, m_prompt.Width(), m_prompt.Height(),
        m_prompt.Position());
    m_prompt.MoveTo(at.left, at.top);
    // Delays and end seconds are relative to their own step, so the clock restarts here.
    m_stepStartTick = m_clock.TickCount();
    // Steps run from 0 to m_stepCount inclusive, so the loop ends only when the index has passed
    // the last one.
    if (m_step > m_stepCount)
        m_done = true;
    m_prompt.Repaint();
}

void AutoCalibration::keepRed(RedFrame which)
{
    TrackerState& s = m_ctx.S;
    CaptureFrame(m_ctx);
    // Pixels are numbered from 1 here, and the cap keeps the index inside the plane for a large
    // target.
    const int w = std::min<int>(s.TargetWidth, PlaneSize - 1);
    const int h = std::min<int>(s.TargetHeight, PlaneSize - 1);
    for (int x = 1; x <= w; ++x)
        for (int y = 1; y <= h; ++y) {
            PlaneCell& cell = s.Plane(x, y);
            (which == RedFrame::Before ? cell.CalibrationRedBefore : cell.CalibrationRedAfter) = cell.R;
        }
}

// Needs both red planes, kept by keepRed, to be in place. Collects the pixels whose red changed
// enough, clusters them and derives the eye position from the clusters.
void AutoCalibration::searchEyes(int threshold)
{
    TrackerState& s = m_ctx.S;
    const int margin = EyeSearchMarginPx;
    for (int x = margin; x <= s.TargetWidth - margin && x < PlaneSize; ++x) {
        for (int y = margin; y <= s.TargetHeight - margin && y < PlaneSize; ++y) {
            const PlaneCell& cell = s.Plane(x, y);
            // With a threshold of 30, a red value going from 120 to 85 differs by 35 and counts;
            // the direction of the change does not matter.
            const int d = std::abs(cell.CalibrationRedBefore - cell.CalibrationRedAfter);
            if (d >= threshold && d > 0) {
                s.Video.SetPixel(x, y, s.StructureColor);
                m_changed.add({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
            }
        }
        m_ctx.View().VideoChanged();
    }
    m_search = ClusterChangedPixels(m_changed.points());
    EstimateEyes(m_search, m_eyeX, m_eyeY);
    if (m_search.largestBlob == 0 && m_search.secondBlob == 0) {
        // Eyes not found: show the capture frame so the user can move it over them.
        int left = 0, top = 0;
        m_ctx.View().PlaceCaptureFrame(s.CaptureOrigin.X, s.CaptureOrigin.Y, s.TargetWidth, s.TargetHeight, left,
            top);
        setCaptureFrameVisible(true);
        m_done = true;
        return;
    }
    reportEyes();
}

// With a threshold of 0 no search has run, so both blob sizes read 0: a 140 x 160 target gives "0
// 0 X = 70 Y = 80".
void AutoCalibration::reportEyes()
{
    TrackerState& s = m_ctx.S;
    s.StatisticsLine = std::to_string(m_search.largestBlob) + "  " + std::to_string(m_search.secondBlob) + " X = "
        + wholeNumber(m_eyeX) + " Y = " + wholeNumber(m_eyeY);
    m_ctx.View().StatisticsChanged();
    s.VideoPen = SearchPen;
    EllipseOutline(s.Video, RoundToInt16(m_eyeX - 6.0f), RoundToInt16(m_eyeY - 6.0f), RoundToInt16(m_eyeX + 6.0f),
        RoundToInt16(m_eyeY + 6.0f), s.VideoPen);
    m_ctx.View().VideoChanged();
}

// Only raises the flag the caller polls; the prompt and the running state are left to the two
// ending calls.
void AutoCalibration::RequestEnd()
{
    if (!m_done)
        m_done = true;
}

// Sampling leaves CellMode at a cell number or -1, so it is put back to 0 before recognition can
// follow.
void AutoCalibration::BeginEnding()
{
    m_ctx.S.CellMode = 0;
    m_prompt.Repaint();
}

// Running() stays true through the pause, up to this call. A run ended before the search has empty
// blobs, so it returns true only if the threshold is 0.
bool AutoCalibration::FinishEnding()
{
    m_prompt.SetVisible(false);
    CaptureFrame(m_ctx);
    m_running = false;
    return m_search.largestBlob > MinBlobPoints || m_search.secondBlob > MinBlobPoints ||
           m_ctx.Params.GetParamInt(Param::BrightnessThreshold) == 0;
}

void AutoCalibration::showNumber(int n)
{
    m_prompt.SetNumberText(std::to_string(n));
}

void AutoCalibration::playSound()
{
    // The sound is optional: the constructor's default is null.
    if (m_sound)
        m_sound->Play(m_ctx.S.SoundPath);
}

void AutoCalibration::setCaptureFrameVisible(bool visible)
{
    m_ctx.View().SetCaptureFrameVisible(visible);
}

} // namespace okulon
