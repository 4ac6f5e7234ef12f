#include "Configuration.h"

#include "Capture.h"
#include "Diagrams.h"
#include "Numbers.h"
#include "SampleMatrix.h"

#include <algorithm>

namespace okulon {

Color ParseStructureColor(const std::string& text)
{
    // Plain hexadecimal digits only (no "#", no blanks). A value above FFFFFF
    // has no colour of its own: it is treated like an unreadable text (white).
    if (text.empty() || text.size() > 8)
        return White;
    std::uint32_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return White;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    if (v > 0xFFFFFF)
        return White;
    return Rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
               static_cast<int>(v & 0xFF));
}

std::int16_t FramePeriodFromRate(std::int32_t fps)
{
    // A rate below 1 frame per second has no period (1000 / 0) or a negative
    // one; the default rate of 20 frames per second stands in for it.
    return fps >= 1 ? RoundToInt16(1000.0 / fps) : static_cast<std::int16_t>(50);
}

namespace {

// The frame rate, held to the rates the loop is made for: a higher one
// would only spend the processor on frames no one needs.
std::int32_t ReadFrameRate(EngineContext& ctx, std::optional<std::string>& held)
{
    IParameters& P = ctx.Params;
    std::int32_t fps = P.GetParamInt(Param::FramesPerSecond);
    // A text that is no number reads as 0 once, repaired to the default: the
    // rate is that default.
    if (fps == 0)
        fps = P.GetParamInt(Param::FramesPerSecond);
    if (fps >= MinFramesPerSecond && fps <= MaxFramesPerSecond)
        return fps;
    const std::int32_t nearest = std::clamp(fps, MinFramesPerSecond, MaxFramesPerSecond);
    P.SetParamInt(Param::FramesPerSecond, nearest);
    held = "Parameter " + std::to_string(ParamNumber(Param::FramesPerSecond)) + ", frames per second, was " +
           std::to_string(fps) + " and is now " + std::to_string(nearest) + ": " + ctx.Message(Msg::FrameRateRange);
    return nearest;
}

} // namespace

std::optional<std::string> ReadTrackingSettings(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    IParameters& P = ctx.Params;
    std::optional<std::string> held;
    s.FramePeriodMs = FramePeriodFromRate(ReadFrameRate(ctx, held));
    s.MaxShift = SaturateInt16(P.GetParamInt(Param::MaxTargetShift));
    s.LossFrames = SaturateInt16(P.GetParamInt(Param::FramesBeforeSearch));
    s.ProximityCoef = static_cast<float>(P.GetParamInt(Param::ProximityInfluence)) / 100.0f;
    s.MirrorVideo = P.GetParamInt(Param::VideoMirror) == 1;
    s.TimeFrame = static_cast<std::int16_t>(std::clamp(P.GetParamInt(Param::TimeFrame), 1, 32767));
    s.KeyPointWidth = SaturateInt16(P.GetParamInt(Param::StructurePointWidth));
    s.KeyPointHeight = SaturateInt16(P.GetParamInt(Param::StructurePointHeight));
    return held;
}

void CorrectSampleSize(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    std::int16_t width = s.SampleWidth;
    std::int16_t height = s.SampleHeight;
    if (width > s.TargetWidth) {
        width = s.TargetWidth;
        ctx.LogMessage(Msg::WidthCorrection, "");
    }
    if (height > s.TargetHeight) {
        height = s.TargetHeight;
        ctx.LogMessage(Msg::HeightCorrection, "");
    }
    SetSampleSize(s, width, height);
}

namespace {

// The largest sample side the configuration accepts.
constexpr std::int32_t MaxSampleSide = MaxTargetSize;
// The largest minimum match value.
constexpr std::int32_t MaxWlim = 200;

// Values a profile may hold but the program does not: written back into
// their parameters before anything is read.
void RepairParameters(IParameters& P)
{
    if (P.GetParamInt(Param::MaxStructurePoints) > MaxPointLimit)
        P.SetParamText(Param::MaxStructurePoints, std::to_string(MaxPointLimit));
    for (Param p : {Param::MatrixColumns, Param::MatrixRows})
        if (P.GetParamInt(p) > MaxMatrixSide)
            P.SetParamText(p, std::to_string(MaxMatrixSide));
    for (Param p : {Param::SampleWidth, Param::SampleHeight})
        if (P.GetParamInt(p) > MaxSampleSide)
            P.SetParamText(p, std::to_string(MaxSampleSide));
    for (Param p : {Param::ListPanelHeight, Param::ReportInterval, Param::ShowStructuresDiagram, Param::ShowEventLog,
                    Param::Spare68})
        P.SetParamText(p, "0");
    for (Param p : {Param::ExtraKey1, Param::ExtraKey2, Param::ExtraKey3, Param::ExtraKey4, Param::Spare116})
        P.SetParamText(p, "");
}

// Target and sample geometry and the matrix shape. Sizes have no lower limit
// in the parameters; a negative size is taken as 0 so that no array is sized
// from it, and a matrix count of 0 gives a matrix without cells: nothing can
// be stored and nothing matches. The minimum score is capped like the two
// target sizes read with it; the sample is held to the target.
void ApplyGeometry(TrackerState& s, const EngineConfig& c)
{
    s.Wlim = SaturateInt16(std::min(c.Wlim, MaxWlim));
    s.TargetWidth = static_cast<std::int16_t>(std::clamp(c.TargetWidth, 0, MaxTargetSize));
    s.TargetHeight = static_cast<std::int16_t>(std::clamp(c.TargetHeight, 0, MaxTargetSize));
    const std::int16_t sampleWidth = SaturateInt16(std::max(c.SampleWidth, 0));
    const std::int16_t sampleHeight = SaturateInt16(std::max(c.SampleHeight, 0));
    SetSampleSize(s, std::min(sampleWidth, s.TargetWidth), std::min(sampleHeight, s.TargetHeight));

    // A new configuration has no imported matrix yet.
    s.LastImportedMatrix.clear();

    s.MatrixCols = static_cast<std::int16_t>(std::clamp(c.MatrixColumns, 0, MaxMatrixSide));
    s.MatrixRows = static_cast<std::int16_t>(std::clamp(c.MatrixRows, 0, MaxMatrixSide));
    s.MaxPoints = std::clamp(c.MaxStructurePoints, 1, MaxPointLimit);
    s.CellCount = s.MatrixCols * s.MatrixRows;
}

// The arrays sized for the geometry, keeping what still fits; no structure,
// no points, every cell empty.
void SizeArrays(TrackerState& s)
{
    s.SampleMatrix.resize(static_cast<std::size_t>(s.CellCount) + 1);
    for (auto& cell : s.SampleMatrix)
        ResizePoints(cell, s.MaxPoints + 1);
    ResizePoints(s.Live, s.MaxPoints + 1);
    s.CaptureBuffer.resize(static_cast<std::size_t>(s.TargetWidth + 1) * (s.TargetHeight + 2) * 4);
    s.RowKeys.resize(static_cast<std::size_t>(s.MatrixRows) + 1);
    s.PointChannelDiff.resize(static_cast<std::size_t>(s.MaxPoints) + 1);

    s.Live.Clear();
    s.PointCount = 0;
    ClearCellFields(s, 0);
}

// The capture frame window placed, hidden, and the video and capture
// pictures blank.
void PlaceCaptureFrame(EngineContext& ctx, const EngineConfig& c)
{
    TrackerState& s = ctx.S;
    IViews& views = ctx.View();
    int left = 0;
    int top = 0;
    views.PlaceCaptureFrame(c.TargetLeft, c.TargetTop, s.TargetWidth, s.TargetHeight, left, top);
    s.CaptureOrigin = {SaturateInt16(left), SaturateInt16(top)};
    views.SetCaptureFrameVisible(false);

    s.Video.Fill(Black);
    s.CaptureBitmap.SetSize(s.TargetWidth, s.TargetHeight, Black);
    views.VideoChanged();
}

// The rows' keys and the no-sample key. A value that does not parse is
// reported and the remaining rows are still applied, so one bad row cannot
// leave the others unset. A no-sample key too short to parse keeps the key
// it had.
void ApplyKeys(TrackerState& s, const EngineConfig& c, std::vector<std::string>& errors)
{
    for (int r = 0; r <= s.MatrixRows; ++r) {
        KeyAction& entry = s.RowKeys[static_cast<std::size_t>(r)];
        entry = {};
        if (auto err = ParseKeyAction(c.RowKeys[static_cast<std::size_t>(r)], entry))
            errors.push_back(*err);
    }
    if (auto err = ParseKeyAction(c.NoSampleKey, s.NoSampleKey))
        errors.push_back(*err);
}

// The matrix picture blank, the stripes cleared, and every cell cleared
// again with the MaxPoints now in force.
void BlankMatrix(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    IViews& views = ctx.View();
    s.MatrixBitmap.SetSize(s.MatrixCols * s.SampleWidth, s.MatrixRows * s.SampleHeight, White);
    PaintMatrixBlank(s);
    views.MatrixChanged();
    ClearStripes(s);
    views.ClearStripes();

    for (auto& cell : s.SampleMatrix)
        if (static_cast<int>(cell.Points.size()) < s.MaxPoints + 1)
            ResizePoints(cell, s.MaxPoints + 1);
    ClearCellFields(s, 0);
    s.CaptureRequested = false;
    s.CellMode = 0;
    s.CurrentRow = 0;
    s.CurrentCol = 0;
    ListAvailableSamples(ctx);
}

// Channel weights. The formula is read for 16 characters, the first nine
// weighing the channels in their order; the 7 after them are checked but
// weigh nothing, and characters after the 16th are ignored. A character that
// is not a digit is reported and leaves its weight as it was.
void ApplyChannelFormula(TrackerState& s, const std::string& formula, std::vector<std::string>& errors)
{
    constexpr std::size_t FormulaLength = 16;
    for (std::size_t i = 1; i <= formula.size() && i <= FormulaLength; ++i) {
        const char ch = formula[i - 1];
        if (ch >= '0' && ch <= '9') {
            if (i <= static_cast<std::size_t>(ChannelCount))
                s.ChannelWeights[ChannelNumbered(static_cast<int>(i))] = static_cast<std::int16_t>(ch - '0');
        } else {
            errors.push_back("'" + std::string(1, ch) + "' is not a valid integer value (channel formula \"" +
                             formula + "\")");
        }
    }
}

// The structures diagram sized for the sample and the scale, held to
// 0..32767 so that an extreme scale cannot size a picture beyond reason.
void SizeStructuresDiagram(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    auto side = [](double v) { return static_cast<int>(std::clamp(RoundHalfEven(v), 0.0, 32767.0)); };
    s.StructuresDiagramWidth = side(3.0 * s.SampleWidth * s.StructureScale);
    s.StructuresDiagramHeight = side(3.0 * s.SampleHeight * s.StructureScale);
    ResizeStructuresDiagram(s, s.StructuresDiagramWidth, s.StructuresDiagramHeight);
    ctx.View().DiagramSizesChanged();
}

} // namespace

EngineConfig ReadConfiguration(IParameters& P)
{
    RepairParameters(P);
    EngineConfig c;
    c.Wlim = P.GetParamInt(Param::Wlim);
    c.TargetWidth = P.GetParamInt(Param::TargetWidth);
    c.TargetHeight = P.GetParamInt(Param::TargetHeight);
    c.SampleWidth = P.GetParamInt(Param::SampleWidth);
    c.SampleHeight = P.GetParamInt(Param::SampleHeight);
    c.MatrixColumns = P.GetParamInt(Param::MatrixColumns);
    c.MatrixRows = P.GetParamInt(Param::MatrixRows);
    c.MaxStructurePoints = P.GetParamInt(Param::MaxStructurePoints);
    c.TargetLeft = P.GetParamInt(Param::TargetLeft);
    c.TargetTop = P.GetParamInt(Param::TargetTop);
    c.SendMethod = P.GetParamText(Param::SendMethod);
    c.ReceiverCaption = P.GetParamText(Param::ReceivingProgram);
    c.StructureFile = P.GetParamText(Param::StructureFile);
    const int rows = std::clamp(c.MatrixRows, 0, MaxMatrixSide);
    for (int r = 0; r <= rows; ++r)
        c.RowKeys.push_back(P.GetParamText(RowKey(r)));
    c.NoSampleKey = P.GetParamText(Param::NoSampleKey);
    c.StructureColor = ParseStructureColor(P.GetParamText(Param::StructureColour));
    c.StructureScale = P.GetParamInt(Param::StructureScale);
    c.ChannelFormula = P.GetParamText(Param::ChannelFormula);
    ViewParameters& v = c.Views;
    v.StructureOnVideo = P.GetParamInt(Param::ShowStructure);
    v.StructuresDiagram = P.GetParamInt(Param::ShowStructuresDiagram);
    v.ChannelsDiagram = P.GetParamInt(Param::ShowChannelsDiagram);
    v.MatrixWindow = P.GetParamInt(Param::ShowMatrixWindow);
    v.Lists = P.GetParamInt(Param::ShowStatistics);
    v.ListPanelHeight = P.GetParamInt(Param::ListPanelHeight);
    v.StripesDiagram = P.GetParamInt(Param::ShowStripesDiagram);
    v.VideoImage = P.GetParamInt(Param::ShowVideo);
    v.SettingsWindow = P.GetParamInt(Param::ShowSettingsWindow);
    v.EventLog = P.GetParamInt(Param::ShowEventLog);
    return c;
}

ApplyResult ApplyConfiguration(EngineContext& ctx, const std::string& configFile,
                               const std::function<bool()>& keepSamples)
{
    TrackerState& s = ctx.S;
    IViews& views = ctx.View();
    ApplyResult result;

    // Remember the configuration file just read.
    if (!configFile.empty() && ctx.Exists(configFile)) {
        s.ConfigurationFile = configFile;
        ctx.LogMessage(Msg::ReadingConfiguration, configFile);
    }

    const EngineConfig c = ReadConfiguration(ctx.Params);
    ApplyGeometry(s, c);
    SizeArrays(s);
    PlaceCaptureFrame(ctx, c);

    // Send method ("S" send, "P" post; anything else keeps the one in force),
    // tracking settings and the receiving program.
    if (c.SendMethod == "S")
        s.UseSendMessage = true;
    else if (c.SendMethod == "P")
        s.UseSendMessage = false;
    if (auto held = ReadTrackingSettings(ctx))
        result.Errors.push_back(*held);
    s.ReceiverCaption = c.ReceiverCaption;

    s.StructurePath = ctx.ProgramFolder + c.StructureFile;
    s.SoundPath = ctx.ProgramFolder + CalibrationSoundFile;
    if (ctx.Files) {
        if (auto err = ctx.Files->LoadStructure(ctx))
            result.Errors.push_back(*err);
    }

    ApplyKeys(s, c, result.Errors);
    s.StructureColor = c.StructureColor;
    views.HideForConfiguration();
    BlankMatrix(ctx);
    s.StructureScale = c.StructureScale == 0 ? 1.0 : c.StructureScale / 100.0;
    ApplyChannelFormula(s, c.ChannelFormula, result.Errors);

    // The matrix of samples file, unless the caller keeps the samples in memory.
    if (ctx.Files && !(keepSamples && keepSamples())) {
        if (auto err = ctx.Files->LoadMatrixFile(ctx))
            result.Errors.push_back(*err);
    }

    s.ShowStructureOnVideo = c.Views.StructureOnVideo == 1;
    views.ApplyViewParameters(c.Views);

    // Let the windows settle, show the capture frame and the structure. While
    // recognition runs the frame stays hidden: it would lie over the target
    // area and end up in the next grab.
    views.SettleUserInterface();
    views.SetCaptureFrameVisible(s.StopRequested);
    DrawStructureOverlay(ctx);

    SizeStructuresDiagram(ctx);
    return result;
}

} // namespace okulon
