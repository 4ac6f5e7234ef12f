#include "ChannelWeights.h"

#include "Channels.h"
#include "SampleMatrix.h"

#include <algorithm>
#include <cstdlib>

namespace okulon {

namespace {

// Channel value of point p of cell k; points beyond the cell's table read as 0.
std::int32_t ValueOf(const TrackerState& s, int k, int p, Channel channel)
{
    const std::vector<SamplePoint>& points = s.SampleMatrix[static_cast<std::size_t>(k)].Points;
    if (p >= static_cast<int>(points.size()))
        return 0;
    return points[static_cast<std::size_t>(p)][channel];
}

} // namespace

ChannelWeightsResult SetChannelsFormula(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    ChannelWeightsResult result;
    const int cols = s.MatrixCols;
    if (cols <= 0)
        return result;

    // Extent of the filled cells; columns count from 1 here.
    int maxRow = 0, maxCol = 0;
    for (int k = 1; k <= s.CellCount; ++k) {
        if (!CellFilled(s, k))
            continue;
        maxRow = std::max(maxRow, (k - 1) / cols);
        maxCol = std::max(maxCol, (k - 1) % cols + 1);
    }
    // No filled cell: nothing to weigh.
    if (maxCol == 0)
        return result;
    // The mean deviations are divided by PointCount: with no sampled points
    // (no structure and no sample taken yet) there is nothing to weigh, and
    // the formula in force is kept.
    if (s.PointCount <= 0) {
        result.Error = "Channel weights not set: the samples hold no points (load a structure or take a sample first)";
        ctx.LogEvent(*result.Error);
        return result;
    }

    // Per row: each channel's mean deviation within the row against the steadiest channel.
    result.RowWeights.assign(static_cast<std::size_t>(maxRow) + 1, {});
    for (int r = 0; r <= maxRow; ++r) {
        PerChannel<std::int32_t> acc;
        for (int p = 1; p <= s.PointCount; ++p) {
            PerChannel<std::int32_t> sum, mean, dev;
            int n = 0;
            for (int c = 1; c <= maxCol; ++c) {
                const int k = cols * r + c;
                if (!CellFilled(s, k))
                    continue;
                ++n;
                for (Channel ch : AllChannels)
                    sum[ch] += ValueOf(s, k, p, ch);
            }
            if (n == 0)
                continue;
            for (Channel ch : AllChannels)
                mean[ch] = sum[ch] / n;
            for (int c = 1; c <= maxCol; ++c) {
                const int k = cols * r + c;
                if (!CellFilled(s, k))
                    continue;
                for (Channel ch : AllChannels) {
                    std::int32_t d = std::abs(mean[ch] - ValueOf(s, k, p, ch));
                    if (ch == Channel::H)
                        d = FoldHue(d);
                    dev[ch] += d;
                }
            }
            for (Channel ch : AllChannels)
                acc[ch] += dev[ch] / n;
        }
        std::int32_t best = 256;
        for (Channel ch : AllChannels) {
            acc[ch] /= s.PointCount;
            best = std::min(best, acc[ch]);
        }
        for (Channel ch : AllChannels) {
            const std::int32_t w = std::max(9 - (acc[ch] - best) / 3, 0);
            result.RowWeights[static_cast<std::size_t>(r)][ch] = w;
            ctx.LogEvent("T" + std::to_string(r) + " channel" + std::to_string(NumberOf(ch)) + " = " +
                         std::to_string(w));
        }
    }

    // The formula: each channel's weight averaged over the rows.
    for (Channel ch : AllChannels) {
        std::int32_t total = 0;
        for (int r = 0; r <= maxRow; ++r)
            total += result.RowWeights[static_cast<std::size_t>(r)][ch];
        total /= maxRow + 1;
        s.ChannelWeights[ch] = static_cast<std::int16_t>(total);
        ctx.LogEvent("ves (" + std::to_string(NumberOf(ch)) + ") = " + std::to_string(total));
        result.Formula += std::to_string(total);
    }
    ctx.Params.SetParamText(Param::ChannelFormula, result.Formula);
    result.Applied = true;
    return result;
}

} // namespace okulon
