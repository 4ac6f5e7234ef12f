/*
 * Chooses the picture by the clock, not by counting grabs: Open lists the files, and Grab works
 * out which one is due, decodes it unless it is already held, and lets the inner ImageScreenSource
 * cut out the area. Slow grabs therefore skip pictures, and one decoded picture is kept between
 * grabs. A decoding error waits for TakeReadError, apart from the reason in failure_.
 */
#include "FrameFolderScreen.h"

#include "ImageFiles.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <filesystem>
#include <utility>

namespace okulon {

namespace {

std::optional<ImageFormat> FormatOf(const std::filesystem::path& p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".bmp")
        return ImageFormat::Bmp;
    if (ext == ".png")
        return ImageFormat::Any;
    return std::nullopt;
}

} // namespace

std::optional<std::string> FrameFolderScreen::Open(const std::string& folder)
{
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && FormatOf(entry.path()))
            found.push_back(entry.path().string());
    }
    if (ec)
        return "cannot read the folder " + folder + ": " + ec.message();
    if (found.empty())
        return "the folder " + folder + " holds no BMP or PNG pictures";
    // Directory order is unspecified, so the files are sorted; the comparison is by character,
    // which puts 10.png before 2.png.
    std::sort(found.begin(), found.end());
    files_ = std::move(found);
    // No index equals this value, so the next grab decodes its picture even at the index shown
    // before.
    shown_ = std::numeric_limits<std::size_t>::max();
    return std::nullopt;
}

std::optional<std::string> FrameFolderScreen::TakeReadError()
{
    return std::exchange(readError_, std::nullopt);
}

bool FrameFolderScreen::Grab(int left, int top, int width, int height, std::vector<Color>& out)
{
    bool readable = true;
    if (!files_.empty()) {
        // With a period of 100 ms and 3 files, tick 250 gives index 2 and tick 300 gives 3 % 3 =
        // 0.
        const std::size_t index = (clock_.TickCount() / periodMs_) % files_.size();
        if (index != shown_) {
            shown_ = index;
            Bitmap picture;
            const std::string& file = files_[index];
            if (auto error = DecodeImage(file, *FormatOf(file), picture))
                readError_ = file + ": " + *error;
            screen_.Screen() = std::move(picture);
        }
        // A picture that could not be read stays empty for as long as it is shown.
        readable = screen_.Screen().Width() > 0 && screen_.Screen().Height() > 0;
    }
    if (!readable) {
        out.assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), Black);
        failure_ = "the picture " + files_[shown_] + " could not be read";
        return false;
    }
    if (!screen_.Grab(left, top, width, height, out)) {
        failure_ = screen_.FailureReason();
        return false;
    }
    return true;
}

} // namespace okulon
