// The engine's views port as Qt signals. The engine tells the windows what
// changed through IViews; this adapter turns each call into a signal, so the
// windows connect to what they show and never poll the state.
#pragma once

#include "Ports.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

namespace okulon {

class ViewSignals : public QObject, public IViews {
    Q_OBJECT

public:
    // How long a hidden window takes to leave the screen.
    static constexpr int RepaintEventRounds = 100;
    static constexpr int RepaintWaitMs = 30;

    explicit ViewSignals(QObject* parent = nullptr) : QObject(parent) { }

    // The capture frame window answers where it is; until it exists the last
    // known position stands.
    void setCaptureFramePositionQuery(std::function<QPoint()> query) { m_framePosition = std::move(query); }

    void PlaceCaptureFrame(int left, int top, int width, int height, int& reportedLeft, int& reportedTop) override;
    void SetCaptureFrameVisible(bool visible) override { emit captureFrameVisibilityRequested(visible); }
    void HideForConfiguration() override { emit hideForConfigurationRequested(); }
    void ApplyViewParameters(const ViewParameters& p) override { emit viewParametersApplied(p); }
    void SettleUserInterface() override;
    void WaitForScreenRepaint() override;
    void VideoChanged() override { emit videoChanged(); }
    void SamplePictureChanged() override { emit samplePictureChanged(); }
    void MatrixChanged() override { emit matrixChanged(); }
    void HighlightBestCell(int cell) override { emit bestCellChanged(cell); }
    void ClearStripes() override { emit stripesCleared(); }
    void StripesChanged() override { emit stripesChanged(); }
    void PointDiagramsChanged() override { emit pointDiagramsChanged(); }
    void DiagramSizesChanged() override { emit diagramSizesChanged(); }
    void RecognisedListChanged() override { emit recognisedListChanged(); }
    void AvailableListChanged() override { emit availableListChanged(); }
    void StatisticsChanged() override { emit statisticsChanged(); }
    void OutputPauseChanged(bool paused) override { emit outputPauseChanged(paused); }
    void StartStopChanged(bool running, const std::string& caption) override
    {
        emit startStopChanged(running, QString::fromStdString(caption));
    }
    void SizeCaptureFrame(int width, int height) override { emit captureFrameSizeRequested(width, height); }
    void CaptureFramePosition(int& left, int& top) override;
    void ShowMainWindow() override { emit mainWindowShowRequested(); }
    void CalibrationChanged(bool running) override { emit calibrationChanged(running); }

signals:
    void captureFramePlacementRequested(int left, int top, int width, int height);
    void captureFrameVisibilityRequested(bool visible);
    void captureFrameSizeRequested(int width, int height);
    void hideForConfigurationRequested();
    void viewParametersApplied(const okulon::ViewParameters& parameters);
    void videoChanged();
    void samplePictureChanged();
    void matrixChanged();
    void bestCellChanged(int cell);
    void stripesCleared();
    void stripesChanged();
    void pointDiagramsChanged();
    void diagramSizesChanged();
    void recognisedListChanged();
    void availableListChanged();
    void statisticsChanged();
    void outputPauseChanged(bool paused);
    void startStopChanged(bool running, const QString& caption);
    void mainWindowShowRequested();
    void calibrationChanged(bool running);

private:
    std::function<QPoint()> m_framePosition;
};

} // namespace okulon
