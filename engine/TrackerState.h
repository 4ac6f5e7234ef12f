// The shared tracker state: the geometry and settings derived from the
// parameters, the pictures and channel planes, the sampled points and the
// matrix of samples, the matching results and the loop's tracking state.
//
// There is one TrackerState for the whole run. The engine's operations write
// it; everything above the engine reads it and changes it only through the
// application's commands.
#pragma once

#include "Bitmap.h"
#include "Diagrams.h"
#include "KeyAction.h"
#include "OutputGuards.h"
#include "PointTables.h"
#include "Ports.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace okulon {

// The channel planes hold a target area of up to 200 x 200 plus a spare row
// and column at index 0.
inline constexpr int PlaneSize = 201;
inline constexpr int MaxTargetSize = 200;
inline constexpr int MaxMatrixSide = 4;
inline constexpr int MaxPointLimit = 100;
inline constexpr int ExcludedTolerance = 999;
// Size of the main window's video picture and of the hidden sample picture.
inline constexpr int VideoWidth = 800;
inline constexpr int VideoHeight = 600;
inline constexpr int SamplePictureSize = 1000;
// The calibration's sound, next to the program.
inline constexpr const char* CalibrationSoundFile = "Okulon.wav";

// One pixel of the channel planes: its red, green and blue, and two
// scratch values of the automatic calibration, which keeps there the red of
// two frames taken a moment apart to find what changed between them.
struct PlaneCell {
    std::int16_t R = 0;
    std::int16_t G = 0;
    std::int16_t B = 0;
    std::int16_t CalibrationRedBefore = 0;
    std::int16_t CalibrationRedAfter = 0;
};

// Per-cell result of one matching pass.
struct CellScore {
    std::int16_t W = 0;
    std::int16_t X = 0;
    std::int16_t Y = 0;
    std::int16_t Proximity = 0;
    std::int16_t Spare = 0;
    bool operator==(const CellScore&) const = default;
};

struct PointI16 {
    std::int16_t X = 0;
    std::int16_t Y = 0;
    bool operator==(const PointI16&) const = default;
};

struct MatchWorkspace;

struct TrackerState {
    TrackerState();

    // Geometry and settings (ApplyConfiguration).
    std::int16_t TargetWidth = 0;
    std::int16_t TargetHeight = 0;
    PointI16 CaptureOrigin;
    // The sample size and its halves: set through SetSampleSize, which keeps them in step.
    std::int16_t SampleWidth = 0;
    std::int16_t SampleHeight = 0;
    std::int16_t HalfSampleWidth = 0;
    std::int16_t HalfSampleHeight = 0;
    std::int16_t MatrixCols = 0;
    std::int16_t MatrixRows = 0;
    std::int32_t CellCount = 0;
    std::int32_t MaxPoints = 0;
    std::int16_t PointCount = 0;
    std::int16_t Wlim = 0;
    std::int16_t FramePeriodMs = 0;
    std::int16_t MaxShift = 0;
    std::int16_t LossFrames = 0;
    float ProximityCoef = 0.0f;
    bool MirrorVideo = false;
    std::int16_t KeyPointWidth = 0;
    std::int16_t KeyPointHeight = 0;
    ChannelWeightSet ChannelWeights;
    std::int16_t TimeFrame = 0;
    Color StructureColor = 0;
    std::string ReceiverCaption;
    bool UseSendMessage = false;
    std::vector<KeyAction> RowKeys; // rows 0..MatrixRows
    KeyAction NoSampleKey;

    // Pictures and planes.
    std::vector<PlaneCell> PixelPlane; // [x][y], PlaneSize x PlaneSize
    PlaneCell& Plane(int x, int y) { return PixelPlane[static_cast<std::size_t>(x) * PlaneSize + y]; }
    const PlaneCell& Plane(int x, int y) const
    {
        return PixelPlane[static_cast<std::size_t>(x) * PlaneSize + y];
    }
    Bitmap CaptureBitmap;
    std::vector<std::uint8_t> CaptureBuffer; // (W + 1) x (H + 2) x 4 bytes, pixels from byte 1
    Bitmap Video;         // the main window's video picture
    Color VideoPen = 0;   // the video picture's current pen colour
    Bitmap SamplePicture; // the hidden picture of the current sample
    Bitmap MatrixBitmap;  // the pictures of all cells

    // Points and samples.
    LiveStructure Live;                   // points 0..MaxPoints
    std::vector<SampleCell> SampleMatrix; // cells 0..CellCount, each with points 0..MaxPoints
    // Per point, how far each channel lies from the best cell's sample (the
    // structures diagram's dots); entry 0 unused, like the point tables.
    std::vector<PerChannel<std::int32_t>> PointChannelDiff;
    // Counts the changes to the samples a matrix file keeps (a sample stored,
    // cells exchanged, the matrix cleared or replaced), so that the layers
    // above can tell whether the matrix differs from the file last read or written.
    std::uint64_t MatrixRevision = 0;

    // Matching results.
    std::vector<CellScore> CellResult; // cells 0..CellCount
    std::vector<std::int16_t> RowBest; // rows 0..MatrixRows
    std::uint32_t MatchPasses = 0;     // matching passes run so far (for reports)
    PointI16 SearchCentre;             // kept between passes for alignments other than C and F

    // Tracking and loop state.
    std::int16_t TrackX = 0;
    std::int16_t TrackY = 0;
    std::int16_t LossCount = 0;
    std::int16_t CellMode = 0; // -1 sampling; 0 recognise; k >= 1 cell k chosen for capture
    bool CaptureRequested = false;
    std::int16_t BestCell = 0;
    std::int16_t BestW = 0;
    std::int16_t Decision = 0;
    std::int16_t PrevDecision = 0;
    std::int16_t TimeFrameCount = 0;
    bool ActionFired = false;
    std::int16_t MinCellScore = 0;
    bool StopRequested = false;
    std::uint32_t FrameStartTick = 0;
    double FpsValue = 0.0;
    std::uintptr_t ReceiverWindow = 0;
    // Keys sent down and not yet up, in the order they went down.
    std::vector<std::int32_t> HeldKeys;
    // The guards on the keys sent, and what they remember.
    OutputGuardSettings Guards;
    OutputGuardState GuardState;
    std::int16_t CurrentRow = 0;
    std::int16_t CurrentCol = 0;

    // What the main window shows as text.
    std::vector<std::string> RecognisedList; // recognised samples
    std::vector<std::string> AvailableList;  // available samples, one line per row
    std::string StatisticsLine;
    bool ShowStructureOnVideo = false; // check mark of the "structure on video" menu item

    // Paths and names.
    std::string StructurePath;
    std::string SoundPath;
    std::string ConfigurationFile;
    std::string LastImportedMatrix;
    std::string MatrixFilePath;

    // Scratch buffers of the matching, kept between passes to avoid
    // reallocating them every frame. Holds no state of its own.
    std::shared_ptr<MatchWorkspace> Workspace;

    // Diagram geometry.
    double StructureScale = 1.0;
    int StructuresDiagramWidth = 0;
    int StructuresDiagramHeight = 0;
    // The diagnostic diagrams' pictures and chart state.
    Diagrams Diagram;
};

// Sets the sample size and the half sizes derived from it.
void SetSampleSize(TrackerState& s, std::int16_t width, std::int16_t height);

} // namespace okulon
