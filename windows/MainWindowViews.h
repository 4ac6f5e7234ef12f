// What the main window shows below its menu: the statistics line at the top,
// the video picture under it, and the panel with the lists of recognised and
// available samples along the bottom. It is the window's central widget and
// lays these out itself whenever it is resized.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;

namespace okulon {

class ApplicationCore;
class VideoPicture;
class ViewSignals;

class MainWindowViews : public QWidget {
    Q_OBJECT

public:
    static constexpr int StatisticsLineHeightPx = 24;
    static constexpr int AvailableListWidthPx = 111;
    static constexpr int VideoWidthPx = 800;
    static constexpr int VideoHeightPx = 600;

    // The views follow the core's state through the view signals (the video,
    // the statistics, the lists).
    MainWindowViews(ApplicationCore& core, ViewSignals& viewSignals, QWidget* parent = nullptr);

    // The children, with the object names the language files and the stored
    // geometry know them by.
    QLabel* statisticsLine = nullptr;       // "Lab_infoWobr"
    VideoPicture* videoPicture = nullptr;   // "pic2"
    QWidget* listsPanel = nullptr;          // "Panel1"
    QListWidget* recognisedList = nullptr;  // "ListBox1"
    QListWidget* availableList = nullptr;   // "ListBox2"

    // The language text of the statistics line: the head of the status shown
    // while the statistics of a frame are not (stopped, calibrating).
    QString statusCaption() const { return m_statusCaption; }
    void setStatusCaption(const QString& caption);
    void setRecognitionRunning(bool running);
    void setCalibrationRunning(bool running);

    // The statistics line: the last frame's statistics while recognising,
    // otherwise the status ("Status: stopped", "... calibration running").
    void updateStatisticsLine();
    // The statistics line across the top, the lists panel along the bottom
    // (as high as the parameter says), the video picture where it was put.
    void layOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void showRecognisedList();
    void showAvailableList();
    QString statusText() const;

    ApplicationCore& m_core;
    QString m_statusCaption;
    bool m_running = false;
    bool m_calibrating = false;
};

} // namespace okulon
