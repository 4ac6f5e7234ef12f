// The matrix of samples in memory: its cells' vectors and pictures, and the
// operations on them (store the live sample, re-take a cell from its picture,
// clear, list, arm a cell for the next sample, exchange two cells).
//
// Cells are numbered k = 1..CellCount row by row: row (k - 1) / MatrixCols,
// column (k - 1) % MatrixCols; cell k's picture lies at (column x SampleWidth,
// row x SampleHeight) of MatrixBitmap.
#pragma once

#include "EngineContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace okulon {

enum class RecomputeMode { DefaultPattern = 1, Structure = 2 };

// Whether cell k exists and holds a sample.
bool CellFilled(const TrackerState& s, int k);
// Whether any of the matrix's cells 1..CellCount holds a sample.
bool AnyCellFilled(const TrackerState& s);

// The recompute mode for the structure in force: the built-in pattern when no
// structure file is loaded.
RecomputeMode CurrentRecomputeMode(const TrackerState& s);

// Stores the live sample into cell CellMode (picture and vector) if a store is pending.
void StoreSample(EngineContext& ctx);

// Re-takes the vector of cell k from its picture in MatrixBitmap.
void RecomputeCell(EngineContext& ctx, int k, RecomputeMode mode);

// Rebuilds the available-samples lines: per row, each column's filled flag and a blank.
void ListAvailableSamples(EngineContext& ctx);

// Paints the matrix bitmap blank: white, every cell outlined in grey.
void PaintMatrixBlank(TrackerState& s);

// The grey outline of every cell, over whatever the picture holds.
void DrawCellOutlines(TrackerState& s);

// Clears the points first..MaxPoints of every cell 1..CellCount (see
// SamplePoint::ClearAllButHsl); a first of 0 also empties the cells.
void ClearCellFields(TrackerState& s, int firstEntry);

// Empties every cell, repaints the matrix picture blank and, unless
// keepMatrixPath is set (a matrix file load), forgets the matrix file name.
void ClearMatrix(EngineContext& ctx, bool keepMatrixPath = false);

enum class ArmResult {
    Armed,       // the next sample goes into the cell
    NotSampling, // nothing happens: a cell is chosen only while sampling
    NoSuchCell,  // refused with a log line
};

// Chooses cell k for the next sample taken while sampling (CellMode -1).
ArmResult ArmCell(EngineContext& ctx, int k);

// Exchanges cells first and second: their filled flags and pictures change
// places and both are re-taken from their new pictures. A cell that does not
// exist, or a cell exchanged with itself, is refused with a log line and
// changes nothing; the refusal is returned.
std::optional<std::string> ExchangeCells(EngineContext& ctx, int first, int second);

// The samples in memory, set aside together with what their cells depend on:
// the matrix shape, the sample size, the size of the point tables and the
// structure the points were taken with.
struct HeldSamples {
    std::int16_t MatrixCols = 0;
    std::int16_t MatrixRows = 0;
    std::int16_t SampleWidth = 0;
    std::int16_t SampleHeight = 0;
    std::int32_t MaxPoints = 0;
    std::int16_t PointCount = 0;
    LiveStructure Live;
    std::vector<SampleCell> Cells;
    Bitmap Picture;
};

HeldSamples HoldSamples(const TrackerState& s);

// Whether held samples still mean the same in the state as it is now: the
// same matrix shape, sample size and point table size, and a structure that
// lays the same points (offsets and tolerances, a point outside the sample
// counted as excluded) as the one the samples were taken with. With no
// structure loaded that is the built-in pattern at the present sample size.
// Conservative: any difference counts, also one that a reload would not notice.
bool HeldSamplesFit(TrackerState& s, const HeldSamples& held);

// Puts held samples back into the matrix of samples (pictures, points, filled
// flags) together with the structure they were taken with, and refreshes the
// available-samples list and the matrix window. The caller has checked them
// with HeldSamplesFit.
void RestoreHeldSamples(EngineContext& ctx, HeldSamples&& held);

} // namespace okulon
