// The replay tool's frames: the bytes as a BMP or PNG picture (the first byte
// picks the name), checked from its header, read whole and read in part.
#include "FuzzSupport.h"
#include "ReplayInput.h"

#include <algorithm>

namespace {

// A part as small as the capture rectangle of a real replay.
constexpr int PartSide = 64;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    okulon::fuzz::StartQt(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace okulon::replay;
    if (size < 1)
        return 0;
    static const QString bmp = okulon::fuzz::ScratchPath(QStringLiteral("frame.bmp"));
    static const QString png = okulon::fuzz::ScratchPath(QStringLiteral("frame.png"));
    const QString& file = data[0] % 2 ? png : bmp;
    okulon::fuzz::WriteFileBytes(file, data + 1, size - 1);

    QSize frameSize;
    if (CheckFrame(file, &frameSize))
        return 0;
    LoadFrame(file);
    if (frameSize.isValid() && !frameSize.isEmpty()) {
        const int w = std::min(frameSize.width(), PartSide);
        const int h = std::min(frameSize.height(), PartSide);
        LoadFramePart(file, frameSize.width() - w, frameSize.height() - h, w, h);
    }
    return 0;
}
