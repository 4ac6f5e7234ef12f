// The copy of the program that holds the single-instance lock listens for
// the copies that start after it: each of them asks it to bring its main
// window to the front and then ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace okulon {

// The channel's name for a lock name: a socket in the user's runtime folder
// (or a pipe of the user's session on Windows), so that every user has one.
QString RunningCopyChannel(const QString& lockName);

class RunningCopyListener : public QObject {
    Q_OBJECT

public:
    explicit RunningCopyListener(const QString& channel, QObject* parent = nullptr);
    ~RunningCopyListener() override;
    // False when the channel could not be opened: later copies then end
    // without bringing this one to the front.
    bool listening() const;

signals:
    void showRequested();

private:
    QLocalServer* m_server;
};

// Asks the copy that listens on channel to show itself; false when none
// answered within timeoutMs.
bool AskRunningCopyToShow(const QString& channel, int timeoutMs = 1000);

} // namespace okulon
