// The calibration prompt: a small borderless window that shows which eyes to
// close and counts the seconds down. It never takes the focus (the main
// window must get the release of F11) and never lies over the target area.
#pragma once

#include "AutoCalibration.h"

#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;

namespace okulon {

// One eye, open or closed, drawn in code so that it stays clear at any size.
class EyePicture : public QWidget {
public:
    EyePicture(bool leftEye, bool open, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_left;
    bool m_open;
};

class CalibrationPromptWindow : public QWidget, public ICalibrationPrompt {
public:
    static constexpr int DesignWidthPx = 354;
    static constexpr int DesignHeightPx = 100;
    static constexpr int PictureWidthPx = 147;
    static constexpr int CountdownFontPx = 32;

    explicit CalibrationPromptWindow(QWidget* parent = nullptr);

    // Where the target area lies on the screen now; the prompt keeps off it.
    void setTargetArea(std::function<QRect()> targetArea) { m_targetArea = std::move(targetArea); }

    void EyeAction(int code) override;
    void EyeResize(int percent) override;
    void SetNumberText(const std::string& text) override;
    void MoveTo(int left, int top) override;
    void SetVisible(bool visible) override;
    void Repaint() override;
    void ScreenSize(int& width, int& height) const override;

    QWidget* Eye = nullptr;
    EyePicture* ELO = nullptr; // left eye open
    EyePicture* ELC = nullptr; // left eye closed
    EyePicture* ERO = nullptr; // right eye open
    EyePicture* ERC = nullptr; // right eye closed
    QLabel* Lab_tak = nullptr;

    // The place the prompt takes for a wanted one: the wanted place unless it
    // covers the target area; then the nearest place beside the target area
    // that fits on the screen.
    static QPoint PlaceBeside(QRect wanted, QRect target, QRect screen);

private:
    void layOutEye();

    std::function<QRect()> m_targetArea;
};

} // namespace okulon
