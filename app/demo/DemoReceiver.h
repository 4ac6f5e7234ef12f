// The demo's receiving program: a small window with the title the profile
// names, which lists the keys it is sent as they arrive and prints each one
// on its standard output. It runs as a process of its own, like any program
// Okulon types into (Okulon never sends keys to its own windows).
#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

class QKeyEvent;
class QPaintEvent;

namespace okulon {

class DemoReceiver : public QWidget {
    Q_OBJECT

public:
    // Lines the window keeps in view.
    static constexpr int VisibleLines = 12;
    // Printed once the window is on the screen, where Okulon can find it:
    // the demo starts recognising (and looks for its receiver) only then.
    static constexpr const char* ReadyLine = "receiver ready";

    explicit DemoReceiver(const QString& title, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void received(QKeyEvent* event, bool down);

    QLabel m_lines;
    QStringList m_shown;
    int m_count = 0;
    bool m_toldReady = false;
};

} // namespace okulon
