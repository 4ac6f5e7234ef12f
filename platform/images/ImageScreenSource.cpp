/*
 * Copies grabbed rectangles out of a picture that is either wholly in memory or read in parts
 * through reader_. With a reader, screen_ holds just the part described by held_, while width_ and
 * height_ give the full size; without one, screen_ is the picture itself. Grab reads anew when the
 * part it needs reaches outside held_, and notes that part in lastGrab_ so that ShowPicture can
 * try the next picture at the same place.
 */
#include "ImageScreenSource.h"

#include <algorithm>

namespace okulon {

Bitmap& ImageScreenSource::Screen()
{
    if (reader_) {
        reader_ = nullptr;
        screen_ = Bitmap();
        held_ = {};
    }
    return screen_;
}

std::optional<std::string> ImageScreenSource::ShowPicture(int width, int height, PartReader reader)
{
    screen_ = Bitmap();
    held_ = {};
    readError_.reset();
    reader_ = std::move(reader);
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // The part of the last grab that lies inside this picture, or its first pixel.
    Part first = lastGrab_;
    // A last grab at left 100, 50 wide, becomes min(150, 120) - 100 = 20 wide in a picture 120
    // wide; in one 80 wide it gives -20, and the first pixel is read instead.
    first.width = std::min(first.left + first.width, width_) - first.left;
    first.height = std::min(first.top + first.height, height_) - first.top;
    if (first.width <= 0 || first.height <= 0)
        first = {0, 0, std::min(width_, 1), std::min(height_, 1)};
    return readPart(first);
}

std::optional<std::string> ImageScreenSource::readPart(const Part& part)
{
    // Cleared before the read, so that after a failure the empty part covers no grab and the next
    // one reads again.
    held_ = {};
    screen_ = Bitmap();
    if (part.width <= 0 || part.height <= 0)
        return std::nullopt;
    Bitmap read;
    if (auto error = reader_(part.left, part.top, part.width, part.height, read))
        return error;
    if (read.Width() != part.width || read.Height() != part.height)
        return "the part read has another size than asked for";
    screen_ = std::move(read);
    held_ = part;
    return std::nullopt;
}

bool ImageScreenSource::Grab(int left, int top, int width, int height, std::vector<Color>& out)
{
    out.assign(static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0), Black);
    const int pictureWidth = reader_ ? width_ : screen_.Width();
    const int pictureHeight = reader_ ? height_ : screen_.Height();
    // The grabbed rectangle inside the picture; everything outside the
    // picture is black, as outside the screen.
    const long long x0 = std::max<long long>(left, 0);
    const long long y0 = std::max<long long>(top, 0);
    // Widened before the addition, since left plus width may exceed the range of int.
    const long long x1 = std::min<long long>(static_cast<long long>(left) + std::max(width, 0), pictureWidth);
    const long long y1 = std::min<long long>(static_cast<long long>(top) + std::max(height, 0), pictureHeight);
    if (x0 >= x1 || y0 >= y1) {
        failure_ = "the capture area lies wholly outside the picture";
        return false;
    }
    if (!reader_) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[static_cast<std::size_t>(y) * width + x] = screen_.Pixel(left + x, top + y);
        return true;
    }
    const Part need{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
        static_cast<int>(y1 - y0)};
    lastGrab_ = need;
    const bool held = need.left >= held_.left && need.top >= held_.top
        && need.left + need.width <= held_.left + held_.width
        && need.top + need.height <= held_.top + held_.height;
    if (!held) {
        if (auto error = readPart(need)) {
            failure_ = "the picture could not be read: " + *error;
            readError_ = std::move(error);
            return false;
        }
    }
    // Output positions count from the grab's corner, pixels from the held part's: with left at -5,
    // picture column 0 lands in output column 5.
    for (int y = need.top; y < need.top + need.height; ++y)
        for (int x = need.left; x < need.left + need.width; ++x)
            out[static_cast<std::size_t>(y - top) * width + (x - left)] = screen_.Pixel(x - held_.left, y - held_.top);
    return true;
}

} // namespace okulon
