// Runs the demo for a newcomer without a camera: the synthetic eye in its
// viewer, the capture frame over it, the two samples taken as a user would
// take them (Start, a right click on the eye in the video picture, a click
// on a cell of the matrix window; once with the eye open, once closed), and
// then the eye blinking on a steady rhythm while Okulon types into the demo
// receiver, a program of its own.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace okulon {

class ApplicationCore;
class DemoViewer;

// Where the demo keeps its profile, log and samples: a folder of its own
// in the user's data folder, so the demo never touches a real profile.
QString DemoFolder();

// The demo's profile: the bundled one with the target area laid over the eye
// of a viewer whose picture begins at pictureOrigin, and the receiver's title.
// Written atomically into folder; returns an error text, empty on success.
QString WriteDemoProfile(const QString& folder, QPoint pictureOrigin, const QString& receiverTitle);

// The title of the demo receiver's window (parameter 101 of the demo profile).
inline constexpr const char* DemoReceiverTitle = "Okulon demo receiver";

class DemoDirector : public QObject {
    Q_OBJECT

public:
    // The eye's rhythm once the samples are taken.
    static constexpr int OpenMs = 2000;
    static constexpr int ClosedMs = 1200;
    // Recognition looks for its receiver when it starts, so the script waits
    // for the receiver's window; at most this long (a receiver that never
    // comes leaves the demo recognising without one, as the status says).
    static constexpr int ReceiverReadyTimeoutMs = 30000;

    DemoDirector(ApplicationCore& core, DemoViewer& viewer, QObject* parent = nullptr);
    ~DemoDirector() override;

    // Starts the receiver (this program again, with receiverArguments), and
    // the script once the receiver's window is shown.
    void Start(const QString& program, const QStringList& receiverArguments);

private:
    struct Step {
        int afterMs;
        std::function<void()> run;
    };
    void beginScript();
    // The receiver's output goes on to ours; its ready line begins the script.
    void receiverOutput();
    void runNext();
    void blink();
    void takeSample(int cell);

    ApplicationCore& m_core;
    DemoViewer& m_viewer;
    QProcess m_receiver;
    QTimer m_timer;
    QTimer m_readyTimeout;
    QByteArray m_receiverOutput; // until the ready line came
    bool m_scriptStarted = false;
    QTimer m_blinkTimer;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
};

} // namespace okulon
