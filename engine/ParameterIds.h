// Names of the numbered parameters. A parameter's number is its key in the
// profile (ParameterItemN) and its row + 1 in the settings grid; the names say
// what each number configures so that no bare number is needed in the code.
#pragma once

namespace okulon {

enum class Param : int {
    ColumnTitles = 1,
    LanguageFile = 2,
    Wlim = 4,                   // minimum match value of a cell, percent
    FramesPerSecond = 5,
    MaxTargetShift = 6,         // half side of the search window, pixels
    FramesBeforeSearch = 7,     // frames without a decision before the target is re-centred
    ProximityInfluence = 8,     // percent
    VideoMirror = 9,
    SearchAlignment = 10,       // "C" centre of the target area, "F" the tracked point
    StructureFile = 12,
    MaxStructurePoints = 13,
    StructurePointWidth = 14,   // half width of a key point's block
    StructurePointHeight = 15,  // half height of a key point's block
    ChannelFormula = 16,
    StructureColour = 18,
    StructureScale = 19,        // percent
    SampleWidth = 21,
    SampleHeight = 22,
    MatrixColumns = 23,
    MatrixRows = 24,
    TargetWidth = 25,
    TargetHeight = 26,
    TargetLeft = 27,
    TargetTop = 28,
    ShowStructure = 32,
    ShowStatistics = 33,
    ShowVideo = 34,
    ListPanelHeight = 35,
    AutomaticRecognition = 46,
    ReportInterval = 47,
    BrightnessThreshold = 48,
    CalibrationScript = 49,
    TimeFrame = 50,
    SamplesFolder = 51,
    ShowAboutWindow = 61,
    ShowSettingsWindow = 62,
    ShowMatrixWindow = 63,
    ShowStripesDiagram = 64,
    ShowStructuresDiagram = 65,
    ShowChannelsDiagram = 66,
    ShowEventLog = 67,
    Spare68 = 68,
    ReceivingProgram = 101,
    SendMethod = 102,           // "S" send, "P" post
    ExtraKey1 = 103,
    ExtraKey2 = 104,
    ExtraKey3 = 105,
    ExtraKey4 = 106,
    NoSampleKey = 111,
    Row0Key = 112,              // rows 1..3 follow: RowKey(r)
    Spare116 = 116,
};

// The parameter number, for the interfaces that take numbers.
constexpr int ParamNumber(Param p)
{
    return static_cast<int>(p);
}

// Key and action of matrix row r (0..3).
constexpr Param RowKey(int r)
{
    return static_cast<Param>(ParamNumber(Param::Row0Key) + r);
}

} // namespace okulon
