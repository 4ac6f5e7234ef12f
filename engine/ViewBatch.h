// What one frame changed, told to the views once at its end.
//
// A frame captures, matches, decides and draws in several steps, and each
// step says what it changed. While a ViewBatch is alive the context's views
// are the batch: it notes those changes and passes every other call (showing
// or placing a window, a repaint wait) straight on. When it ends it restores
// the views and tells them each change once, in a fixed order.
#pragma once

#include "EngineContext.h"

#include <cstdint>

namespace okulon {

class ViewBatch : public IViews {
public:
    explicit ViewBatch(EngineContext& ctx);
    ~ViewBatch() override;
    ViewBatch(const ViewBatch&) = delete;
    ViewBatch& operator=(const ViewBatch&) = delete;

    void PlaceCaptureFrame(int left, int top, int width, int height, int& reportedLeft, int& reportedTop) override
    {
        views_.PlaceCaptureFrame(left, top, width, height, reportedLeft, reportedTop);
    }
    void SetCaptureFrameVisible(bool visible) override { views_.SetCaptureFrameVisible(visible); }
    void HideForConfiguration() override { views_.HideForConfiguration(); }
    void ApplyViewParameters(const ViewParameters& p) override { views_.ApplyViewParameters(p); }
    void SettleUserInterface() override { views_.SettleUserInterface(); }
    void WaitForScreenRepaint() override { views_.WaitForScreenRepaint(); }
    void ClearStripes() override { views_.ClearStripes(); }
    void DiagramSizesChanged() override { views_.DiagramSizesChanged(); }
    void OutputPauseChanged(bool paused) override { views_.OutputPauseChanged(paused); }
    void StartStopChanged(bool running, const std::string& caption) override
    {
        views_.StartStopChanged(running, caption);
    }
    void SizeCaptureFrame(int width, int height) override { views_.SizeCaptureFrame(width, height); }
    void CaptureFramePosition(int& left, int& top) override { views_.CaptureFramePosition(left, top); }
    void ShowMainWindow() override { views_.ShowMainWindow(); }
    void CalibrationChanged(bool running) override { views_.CalibrationChanged(running); }

    void VideoChanged() override { changed_ |= Video; }
    void SamplePictureChanged() override { changed_ |= SamplePicture; }
    void MatrixChanged() override { changed_ |= Matrix; }
    void HighlightBestCell(int cell) override
    {
        changed_ |= BestCell;
        bestCell_ = cell;
    }
    void StripesChanged() override { changed_ |= Stripes; }
    void PointDiagramsChanged() override { changed_ |= PointDiagrams; }
    void RecognisedListChanged() override { changed_ |= RecognisedList; }
    void AvailableListChanged() override { changed_ |= AvailableList; }
    void StatisticsChanged() override { changed_ |= Statistics; }

private:
    enum : std::uint32_t {
        Video = 1u << 0,
        SamplePicture = 1u << 1,
        Matrix = 1u << 2,
        BestCell = 1u << 3,
        Stripes = 1u << 4,
        PointDiagrams = 1u << 5,
        RecognisedList = 1u << 6,
        AvailableList = 1u << 7,
        Statistics = 1u << 8,
    };

    EngineContext& ctx_;
    IViews* previous_;
    IViews& views_;
    std::uint32_t changed_ = 0;
    int bestCell_ = 0;
};

} // namespace okulon
