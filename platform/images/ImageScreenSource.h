// A screen source backed by a stored picture: the engine runs on recorded or
// synthetic frames without a real screen.
#pragma once

#include "Bitmap.h"
#include "Ports.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace okulon {

class ImageScreenSource : public IScreenSource {
public:
    // Reads the part of width x height at (left, top), which lies inside the
    // picture, into part; an error text when it cannot.
    using PartReader = std::function<std::optional<std::string>(int left, int top, int width, int height,
                                                                Bitmap& part)>;

    ImageScreenSource() = default;
    explicit ImageScreenSource(Bitmap screen)
        : screen_(std::move(screen))
    {
    }

    // The whole picture, held in memory. A picture shown with ShowPicture is
    // dropped first.
    Bitmap& Screen();

    // A picture of width x height that stays where reader finds it. The
    // previous picture is dropped first; of the new one only the part the
    // engine grabs is held, read again when a grab reaches beyond it. The part
    // the last grab covered is read at once, so that a picture that cannot be
    // read is found here.
    std::optional<std::string> ShowPicture(int width, int height, PartReader reader);
    // The error of a read made by a grab (the grab then gave no picture), once.
    std::optional<std::string> TakeReadError() { return std::exchange(readError_, std::nullopt); }

    // No picture when the area lies wholly outside the picture or its part
    // cannot be read.
    bool Grab(int left, int top, int width, int height, std::vector<Color>& out) override;
    std::string FailureReason() const override { return failure_; }

private:
    struct Part {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    std::optional<std::string> readPart(const Part& part);

    // The whole picture, or with a reader the part of it at held_.
    Bitmap screen_;
    PartReader reader_;
    int width_ = 0;
    int height_ = 0;
    Part held_;
    Part lastGrab_{0, 0, 1, 1};
    std::optional<std::string> readError_;
    std::string failure_;
};

} // namespace okulon
