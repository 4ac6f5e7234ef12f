#include "Configuration.h"

#include "Capture.h"
#include "Diagrams.h"
#include "Numbers.h"
#include "SampleMatrix.h"

#include <algorithm>

namespace okulon {

namespace {

// The largest sample side the configuration accepts.
constexpr std::int32_t MaxSampleSide = MaxTargetSize;
// The largest minimum match value.
constexpr std::int32_t MaxWlim = 200;
// The most structure points a profile may ask for.
constexpr std::int32_t MaxStructurePointsValue = MaxPointLimit;

} // namespace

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

ApplyResult ApplyConfiguration(EngineContext& ctx, const std::string& configFile,
                               const std::function<bool()>& keepSamples)
{
    TrackerState& s = ctx.S;
    IParameters& P = ctx.Params;
    IViews& views = ctx.View();
    ApplyResult result;

    // Remember the configuration file just read.
    if (!configFile.empty() && ctx.Exists(configFile)) {
        s.ConfigurationFile = configFile;
        ctx.LogMessage(Msg::ReadingConfiguration, configFile);
    }

    // Repairs written back into the parameters.
    if (P.GetParamInt(Param::MaxStructurePoints) > MaxStructurePointsValue)
        P.SetParamText(Param::MaxStructurePoints, std::to_string(MaxStructurePointsValue));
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

    // Target and sample geometry. Sizes have no lower limit in the
    // parameters; a negative size is taken as 0 so that no array is sized
    // from it. The minimum score is capped like the two target sizes read with it.
    s.Wlim = SaturateInt16(std::min(P.GetParamInt(Param::Wlim), MaxWlim));
    s.TargetWidth = static_cast<std::int16_t>(std::clamp(P.GetParamInt(Param::TargetWidth), 0, MaxTargetSize));
    s.TargetHeight = static_cast<std::int16_t>(std::clamp(P.GetParamInt(Param::TargetHeight), 0, MaxTargetSize));
    const std::int16_t sampleWidth = SaturateInt16(std::max(P.GetParamInt(Param::SampleWidth), 0));
    const std::int16_t sampleHeight = SaturateInt16(std::max(P.GetParamInt(Param::SampleHeight), 0));
    SetSampleSize(s, std::min(sampleWidth, s.TargetWidth), std::min(sampleHeight, s.TargetHeight));

    // A new configuration has no imported matrix yet.
    s.LastImportedMatrix.clear();

    // Matrix shape. A count of 0 (or a negative one, taken as 0) gives a
    // matrix without cells: nothing can be stored and nothing matches.
    s.MatrixCols = static_cast<std::int16_t>(std::clamp(P.GetParamInt(Param::MatrixColumns), 0, MaxMatrixSide));
    s.MatrixRows = static_cast<std::int16_t>(std::clamp(P.GetParamInt(Param::MatrixRows), 0, MaxMatrixSide));
    s.MaxPoints = std::clamp(P.GetParamInt(Param::MaxStructurePoints), 1, MaxPointLimit);
    s.CellCount = s.MatrixCols * s.MatrixRows;

    // Size the arrays, keeping what still fits.
    s.SampleMatrix.resize(static_cast<std::size_t>(s.CellCount) + 1);
    for (auto& cell : s.SampleMatrix)
        ResizePoints(cell, s.MaxPoints + 1);
    ResizePoints(s.LivePoints, s.MaxPoints + 1);
    s.CaptureBuffer.resize(static_cast<std::size_t>(s.TargetWidth + 1) * (s.TargetHeight + 2) * 4);
    s.RowKeys.resize(static_cast<std::size_t>(s.MatrixRows) + 1);
    s.PointChannelDiff.resize(static_cast<std::size_t>(s.MaxPoints) + 1);

    // No structure and no points.
    for (auto& e : s.LivePoints)
        std::fill_n(e.F.begin(), 11, 0);
    s.PointCount = 0;

    // Every cell empty.
    ClearCellFields(s, 0);

    // Place the capture frame window, hidden.
    int left = 0;
    int top = 0;
    views.PlaceCaptureFrame(P.GetParamInt(Param::TargetLeft), P.GetParamInt(Param::TargetTop), s.TargetWidth,
                            s.TargetHeight, left, top);
    s.CaptureOrigin = {SaturateInt16(left), SaturateInt16(top)};
    views.SetCaptureFrameVisible(false);

    // Blank video and capture pictures.
    s.Video.Fill(Black);
    s.CaptureBitmap.SetSize(s.TargetWidth, s.TargetHeight, Black);
    views.VideoChanged();

    // Send method, tracking settings and the receiving program.
    const std::string method = P.GetParamText(Param::SendMethod);
    if (method == "S")
        s.UseSendMessage = true;
    else if (method == "P")
        s.UseSendMessage = false;
    if (auto held = ReadTrackingSettings(ctx))
        result.Errors.push_back(*held);
    s.ReceiverCaption = P.GetParamText(Param::ReceivingProgram);

    // Structure file.
    s.StructurePath = ctx.ProgramFolder + P.GetParamText(Param::StructureFile);
    s.SoundPath = ctx.ProgramFolder + CalibrationSoundFile;
    if (ctx.Files) {
        if (auto err = ctx.Files->LoadStructure(ctx))
            result.Errors.push_back(*err);
    }

    // The rows' keys and the no-sample key. A value that does not parse is
    // reported and the remaining rows are still applied, so one bad row cannot
    // leave the others unset.
    for (int r = 0; r <= s.MatrixRows; ++r) {
        KeyAction& entry = s.RowKeys[static_cast<std::size_t>(r)];
        entry = {};
        if (auto err = ParseKeyAction(P.GetParamText(RowKey(r)), entry))
            result.Errors.push_back(*err);
    }
    if (auto err = ParseKeyAction(P.GetParamText(Param::NoSampleKey), s.NoSampleKey))
        result.Errors.push_back(*err);

    s.StructureColor = ParseStructureColor(P.GetParamText(Param::StructureColour));

    views.HideForConfiguration();

    // Matrix picture, blank.
    s.MatrixBitmap.SetSize(s.MatrixCols * s.SampleWidth, s.MatrixRows * s.SampleHeight, White);
    PaintMatrixBlank(s);
    views.MatrixChanged();
    ClearStripes(s);
    views.ClearStripes();

    // Cells cleared again with the MaxPoints now in force.
    for (auto& cell : s.SampleMatrix)
        if (static_cast<int>(cell.size()) < s.MaxPoints + 1)
            ResizePoints(cell, s.MaxPoints + 1);
    ClearCellFields(s, 0);
    s.CaptureRequested = false;
    s.CellMode = 0;
    s.CurrentRow = 0;
    s.CurrentCol = 0;
    ListAvailableSamples(ctx);

    const std::int32_t scale = P.GetParamInt(Param::StructureScale);
    s.StructureScale = scale == 0 ? 1.0 : scale / 100.0;

    // Channel weights. Only slots 1..16 exist: characters after the 16th
    // are ignored. A character that is not a digit is reported and leaves its
    // slot as it was.
    const std::string formula = P.GetParamText(Param::ChannelFormula);
    for (std::size_t i = 1; i <= formula.size() && i < s.ChannelWeights.size(); ++i) {
        const char ch = formula[i - 1];
        if (ch >= '0' && ch <= '9')
            s.ChannelWeights[i] = static_cast<std::int16_t>(ch - '0');
        else
            result.Errors.push_back("'" + std::string(1, ch) + "' is not a valid integer value (channel formula \"" +
                                    formula + "\")");
    }

    // Matrix of samples file, unless the caller keeps the samples in memory.
    if (ctx.Files && !(keepSamples && keepSamples())) {
        if (auto err = ctx.Files->LoadMatrixFile(ctx))
            result.Errors.push_back(*err);
    }

    // View parameters, in this order.
    ViewParameters vp;
    vp.StructureOnVideo = P.GetParamInt(Param::ShowStructure);
    vp.StructuresDiagram = P.GetParamInt(Param::ShowStructuresDiagram);
    vp.ChannelsDiagram = P.GetParamInt(Param::ShowChannelsDiagram);
    vp.MatrixWindow = P.GetParamInt(Param::ShowMatrixWindow);
    vp.Lists = P.GetParamInt(Param::ShowStatistics);
    vp.ListPanelHeight = P.GetParamInt(Param::ListPanelHeight);
    vp.StripesDiagram = P.GetParamInt(Param::ShowStripesDiagram);
    vp.VideoImage = P.GetParamInt(Param::ShowVideo);
    vp.SettingsWindow = P.GetParamInt(Param::ShowSettingsWindow);
    vp.EventLog = P.GetParamInt(Param::ShowEventLog);
    s.ShowStructureOnVideo = vp.StructureOnVideo == 1;
    views.ApplyViewParameters(vp);

    // Let the windows settle, show the capture frame and the structure. While
    // recognition runs the frame stays hidden: it would lie over the target
    // area and end up in the next grab.
    views.SettleUserInterface();
    views.SetCaptureFrameVisible(s.StopRequested);
    DrawStructureOverlay(ctx);

    // Size of the structures diagram, held to 0..32767 so that an extreme
    // scale cannot size a picture beyond reason.
    auto side = [](double v) { return static_cast<int>(std::clamp(RoundHalfEven(v), 0.0, 32767.0)); };
    s.StructuresDiagramWidth = side(3.0 * s.SampleWidth * s.StructureScale);
    s.StructuresDiagramHeight = side(3.0 * s.SampleHeight * s.StructureScale);
    ResizeStructuresDiagram(s, s.StructuresDiagramWidth, s.StructuresDiagramHeight);
    views.DiagramSizesChanged();

    return result;
}

} // namespace okulon
