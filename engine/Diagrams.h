// The three diagnostic diagrams: the stripes chart of the rows' best match
// values, the chart of the channel differences of the best cell, and the
// structures picture (one tile per channel).
//
// The pictures live here, in the engine, and are drawn after every matching
// pass whether a window shows them or not; a window only shows the picture and
// tells the engine its size and whether it is shown. The engine draws no text:
// each picture carries the list of labels its window writes over it.
//
// What a window does: on a resize it calls the Resize function of its
// diagram with its client size; when it is shown or hidden it calls the
// matching Set...Shown; the stripes window calls DrawStripeLabels when it is
// activated. After a matching pass (IViews::StripesChanged and
// PointDiagramsChanged) it repaints Picture (or Structures) and writes Labels.
#pragma once

#include "Bitmap.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace okulon {

struct TrackerState;

inline constexpr int DiagramChannels = 9;
// Design client sizes of the diagram windows, used until a window reports its own.
inline constexpr int StripesDefaultWidth = 320;
inline constexpr int StripesDefaultHeight = 120;
inline constexpr int ChannelDiagramDefaultWidth = 320;
inline constexpr int ChannelDiagramDefaultHeight = 220;
// The largest side a diagram picture is given, so that an absurd window size
// cannot ask for an absurd amount of memory.
inline constexpr int MaxDiagramSide = 8192;

// Text a window writes over a picture, its top-left corner at (X, Y).
struct DiagramLabel {
    int X = 0;
    int Y = 0;
    std::string Text;
    bool operator==(const DiagramLabel&) const = default;
};

// A scrolling chart: every pass writes one column of Ring at Cursor; Picture
// shows the ring rotated so that the newest column is at the right edge.
struct ScrollingChart {
    Bitmap Picture;
    Bitmap Ring;
    int Cursor = 0;    // the ring column written last
    int Width = 0;     // the window's width
    int Height = 0;    // the window's height
    int RowHeight = 0; // height of one row of the chart
    bool Shown = false;
    std::vector<DiagramLabel> Labels; // written by the window over Picture
};

struct ChannelChart : ScrollingChart {
    // Per channel (R, G, B, dR, dG, dB, H, S, L) of the last pass: the bar
    // height and the mean difference, limited to 255.
    std::array<int, DiagramChannels> Bar{};
    std::array<int, DiagramChannels> Mean{};
    // Passes drawn so far, so that a caller can tell whether one ran.
    std::uint64_t Runs = 0;
};

struct Diagrams {
    ScrollingChart Stripes;
    ChannelChart Channels;
    Bitmap Structures;
    bool StructuresShown = false;
};

// The width of the white strip at the stripes chart's left edge that holds the row numbers.
inline constexpr int StripeLabelStrip = 20;
// The space the channel chart keeps at its left for the channel names.
inline constexpr int ChannelLabelStrip = 40;

// Band colour of a row's best match value (0..100): green grows with the value.
Color StripeColor(int rowBest);

// Stripes chart.
// The window's new size: both pictures are sized to it, the ring is blacked
// out, the chart restarts at the left and the label strip is drawn.
void ResizeStripes(TrackerState& s, int width, int height);
// Starts the chart again at its present size (after a new configuration).
void ClearStripes(TrackerState& s);
// The white strip at the left and, when the rows are tall enough, the row numbers.
void DrawStripeLabels(TrackerState& s);
// Adds one column from RowBest.
void DrawStripes(TrackerState& s);
// A shown chart is redrawn from its ring; a hidden one only keeps its ring up to date.
void SetStripesShown(TrackerState& s, bool shown);

// Channel chart and structures picture.
void ResizeChannelDiagram(TrackerState& s, int width, int height);
void SetChannelDiagramShown(TrackerState& s, bool shown);
// Sizes the structures picture and blacks it out.
void ResizeStructuresDiagram(TrackerState& s, int width, int height);
void SetStructuresDiagramShown(TrackerState& s, bool shown);
// The differences of the live picture from the best cell's sample at every
// structure point (PointChannelDiff), one column of the channel chart and the
// dots of the structures picture. Does nothing without a best cell or points.
void DrawChannelDiagrams(TrackerState& s);

} // namespace okulon
