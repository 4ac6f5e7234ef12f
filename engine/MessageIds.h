// Names of the numbered message texts of a language and of the event log's
// line codes.
#pragma once

namespace okulon {

// Message k of the current language (1-based).
enum class Msg : int {
    WidthCorrection = 7,
    HeightCorrection = 8,
    Start = 9,
    Done = 15,
    OpenYourEyes = 16,
    RepeatTheAction = 18,   // also the first line the main window logs
    RestoringDefaults = 19,
    LoadingSample = 20,
    SampleDimensions = 21,
    SavingSample = 22,
    Exit = 25,
    ReadingConfiguration = 26,
    ReadingStructure = 27,
    Stop = 28,
    FrameRateRange = 31, // "Parameter value, from 1 to 60"
    OpenStructureFile = 37,
    SaveFile = 39,
    ChooseSamplesFolder = 40,
    SamplesNotAdded = 41,
};

constexpr int MessageNumber(Msg m)
{
    return static_cast<int>(m);
}

// Event log codes: the tens digit chooses the window line (1 plain,
// 2 time-stamped), the units digit the file line (1 text, 2 text and line
// break, 3 time stamp, text and line break).
namespace LogCode {
inline constexpr int FileText = 1;
inline constexpr int FileLine = 2;
inline constexpr int FileStampedLine = 3;
inline constexpr int WindowLine = 10;
inline constexpr int StampedWindowLine = 20;
// A program event: a time-stamped line in the window and in the file.
inline constexpr int Event = StampedWindowLine + FileStampedLine;
} // namespace LogCode

} // namespace okulon
