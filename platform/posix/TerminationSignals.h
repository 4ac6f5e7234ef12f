// Turns the signals that ask a program to end (SIGTERM from a logout or a
// kill, SIGINT from Ctrl+C in a terminal, SIGHUP) into a Qt signal, so the
// program closes as if its main window were closed: the profile is saved and
// a key still held down in the receiving program is released. On Windows the
// console's Ctrl+C, Ctrl+Break and close events do the same.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace okulon {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // One per process; installs the handlers.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace okulon
