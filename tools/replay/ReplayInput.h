// What okulon-replay reads: its arguments, the frame images and the events file.
#pragma once

#include "Bitmap.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace okulon::replay {

struct Options {
    QString profile;
    QString events;
    QString dumpMatrix;
    QString dumpParams;
    QStringList frameArgs; // files or folders, as given
    // The frames and the events run this many times in a row; events are
    // numbered within one pass, frames in the output across all of them.
    int repeat = 1;
    // Only the frames in which keys were sent are written.
    bool keysOnly = false;
};

// An error that ends the tool with exit code 2; the text is one line.
struct InputError {
    QString message;
};

template <class T>
using Result = std::variant<T, InputError>;

Result<Options> ParseArguments(const QStringList& args);

// Files and folders to frame files; a folder stands for its *.png and *.bmp
// files in byte-wise name order.
Result<QStringList> ExpandFrames(const QStringList& frameArgs);

// Frames with a side larger than this, or more pixels than the decoder takes
// (MaxImagePixels), are refused (a header may claim anything).
inline constexpr int MaxFrameSide = 16384;

// Loads a PNG or BMP frame as the engine's bitmap.
Result<Bitmap> LoadFrame(const QString& file);
// Loads only the part of width x height at (left, top) of a frame checked with
// CheckFrame; the part must lie inside it. The same pixels as that part of the
// whole frame.
Result<Bitmap> LoadFramePart(const QString& file, int left, int top, int width, int height);
// Checks from its header that a frame file can be read, without decoding it;
// size receives the size the header gives (invalid when it gives none).
std::optional<InputError> CheckFrame(const QString& file, QSize* size = nullptr);

enum class Verb {
    Idle,
    Click,
    Arm,
    StartStop,
    Calibrate,
    F11,
    Weights,
    Set,
    Apply,
    Structure,
    LoadMatrix,
    SaveMatrix,
    ClearMatrix,
    Guard,    // an output guard set: text the key, value its value
    PauseKey, // the pause key pressed
    Check,    // the recognition check started: seed mixes its order
    CheckEnd, // the recognition check ended early (its window closed)
};

enum class Button { Left, Right, Middle };

struct Event {
    int frame = 0;
    Verb verb = Verb::Idle;
    int line = 0;
    Button button = Button::Left;
    int x = 0;
    int y = 0;
    int number = 0; // arm: K; set: N
    std::uint32_t seed = 0; // check: the seed of the prompts' order
    QString text;   // set: the value; structure / load-matrix / save-matrix: the path; guard: the key
    QString value;  // guard: the value
};

// "FRAME VERB ARGS..." per line; blank lines and lines starting with # are
// skipped. Errors name the file and the line.
Result<std::vector<Event>> ParseEvents(const QString& text, const QString& fileName);
// Events files above this size are refused.
inline constexpr qint64 MaxEventsFileBytes = 64 * 1024 * 1024;
Result<std::vector<Event>> ReadEvents(const QString& fileName);

} // namespace okulon::replay
