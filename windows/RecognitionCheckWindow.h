// The recognition check's prompt: the eyes to show, the words for them, the
// seconds left and how far the check has come, in the style of the
// calibration prompt. It stays on top and never lies over the target area;
// closing it (or Escape in it) ends the check with a partial result.
#pragma once

#include "ApplicationCore.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace okulon {

class EyePicture;

class RecognitionCheckWindow : public QWidget, public IRecognitionCheckView {
    Q_OBJECT
public:
    explicit RecognitionCheckWindow(ApplicationCore& core, QWidget* parent = nullptr);

    // Where the target area lies on the screen now; the window keeps off it.
    void setTargetArea(std::function<QRect()> targetArea) { m_targetArea = std::move(targetArea); }

    void CheckProgress(const RecognitionCheck& check) override;
    void CheckEnded(const CheckResult& result) override;

    QLabel* instruction = nullptr; // "Close both eyes", "Rest: keep the eyes open"
    QLabel* countdown = nullptr;   // the seconds left
    QLabel* progress = nullptr;    // "Prompt 2 of 6"

signals:
    // The check is over; the result window takes it from here.
    void ended(const CheckResult& result);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showEyes(int code);
    void placeOnScreen();

    ApplicationCore& m_core;
    std::function<QRect()> m_targetArea;
    EyePicture* m_leftOpen = nullptr;
    EyePicture* m_leftClosed = nullptr;
    EyePicture* m_rightOpen = nullptr;
    EyePicture* m_rightClosed = nullptr;
    bool m_ending = false;
};

} // namespace okulon
