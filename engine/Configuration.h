// Applying the configuration: the whole tracker state derived from the
// current parameter values, and the few settings the recognition loop reads
// again when it starts.
#pragma once

#include "EngineContext.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace okulon {

struct ApplyResult {
    std::vector<std::string> Errors;
    bool Ok() const { return Errors.empty(); }
};

// The frame rates the recognition runs at, in frames per second.
inline constexpr std::int32_t MinFramesPerSecond = 1;
inline constexpr std::int32_t MaxFramesPerSecond = 60;

// Frame period in milliseconds for a rate of fps frames a second.
std::int16_t FramePeriodFromRate(std::int32_t fps);

// The tracking settings that both the configuration and the Start of the
// recognition loop read: frame period, MaxShift, LossFrames, ProximityCoef,
// MirrorVideo, TimeFrame and the key-point block size. A frame rate outside
// MinFramesPerSecond..MaxFramesPerSecond is held at the nearest of the two,
// which is written back into its parameter; the message saying so is returned.
std::optional<std::string> ReadTrackingSettings(EngineContext& ctx);

// Reduces a sample larger than the target area to it, writing the width and
// the height correction to the event log.
void CorrectSampleSize(EngineContext& ctx);

// Everything a configuration takes from the parameters, as the parameters
// hold it: the limits are applied where each value is put in force.
struct EngineConfig {
    std::int32_t Wlim = 0;
    std::int32_t TargetWidth = 0;
    std::int32_t TargetHeight = 0;
    std::int32_t SampleWidth = 0;
    std::int32_t SampleHeight = 0;
    std::int32_t MatrixColumns = 0;
    std::int32_t MatrixRows = 0;
    std::int32_t MaxStructurePoints = 0;
    std::int32_t TargetLeft = 0;
    std::int32_t TargetTop = 0;
    std::string SendMethod;
    std::string ReceiverCaption;
    std::string StructureFile;
    std::vector<std::string> RowKeys; // the key texts of rows 0..MatrixRows (held to 0..4)
    std::string NoSampleKey;
    Color StructureColor = White;
    std::int32_t StructureScale = 0; // percent; 0 stands for 100
    std::string ChannelFormula;
    ViewParameters Views;
};

// Reads the configuration in one pass. The values a profile may hold but the
// program does not (too many structure points, matrix rows or columns, too
// large a sample, the retired parameters) are first written back repaired,
// and a value that is no number is repaired as any read repairs it.
EngineConfig ReadConfiguration(IParameters& params);

// Derives the whole state from the current parameter values. configFile names
// the configuration file the caller has just read, or is empty.
// keepSamples, when given, is asked right before the matrix file is read
// again, with the new geometry and structure in force and every cell blank:
// when it returns true it has put the samples back itself and the file is
// not read.
ApplyResult ApplyConfiguration(EngineContext& ctx, const std::string& configFile,
                               const std::function<bool()>& keepSamples = {});

// The structure colour: hexadecimal RRGGBB into a colour; unreadable text gives white.
Color ParseStructureColor(const std::string& text);

} // namespace okulon
