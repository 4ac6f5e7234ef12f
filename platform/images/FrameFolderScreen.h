// A screen that plays the pictures of a folder, one after another at a fixed
// rate, in the order of their names; the pictures lie at the desktop's
// top-left corner and whatever they do not cover is black. It stands in for
// the real screen when the program runs on stored frames.
#pragma once

#include "ImageScreenSource.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace okulon {

class FrameFolderScreen : public IScreenSource {
public:
    static constexpr std::uint32_t DefaultFramePeriodMs = 100;

    explicit FrameFolderScreen(IClock& clock, std::uint32_t framePeriodMs = DefaultFramePeriodMs)
        : clock_(clock), periodMs_(framePeriodMs == 0 ? 1 : framePeriodMs)
    {
    }

    // Finds the BMP and PNG pictures of folder; an error text when there is none.
    std::optional<std::string> Open(const std::string& folder);
    std::size_t FrameCount() const { return files_.size(); }
    // The error of the last picture that could not be read (the grab then gave no picture), once.
    std::optional<std::string> TakeReadError();

    bool Grab(int left, int top, int width, int height, std::vector<Color>& out) override;
    std::string FailureReason() const override { return failure_; }

private:
    IClock& clock_;
    std::uint32_t periodMs_;
    std::vector<std::string> files_;
    std::size_t shown_ = std::numeric_limits<std::size_t>::max();
    ImageScreenSource screen_;
    std::optional<std::string> readError_;
    std::string failure_;
};

} // namespace okulon
