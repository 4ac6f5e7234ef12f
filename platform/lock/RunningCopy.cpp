/*
 * Passes one short request from a later copy to the running one over a local socket, whose name
 * RunningCopyChannel derives from the lock name. A listener may be made only by the copy that
 * holds the lock, because it removes whatever stands under that name before it listens.
 * AskRunningCopyToShow reports that its request was written, not that a window came forward.
 */
#include "RunningCopy.h"

#include "ForegroundPermission.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace okulon {

namespace {

constexpr char ShowRequest[] = "show\n";

} // namespace

QString RunningCopyChannel(const QString& lockName)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return lockName + QStringLiteral(".show");
    return QDir(runtime).filePath(lockName + QStringLiteral(".show"));
}

RunningCopyListener::RunningCopyListener(const QString& channel, QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // This copy holds the lock: a channel left by a copy that crashed is stale.
    QLocalServer::removeServer(channel);
    m_server->listen(channel);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Takes every waiting connection, as several may have arrived by the time this runs.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains('\n'))
                    emit showRequested();
            });
        }
    });
}

RunningCopyListener::~RunningCopyListener() = default;

bool RunningCopyListener::listening() const
{
    return m_server->isListening();
}

bool AskRunningCopyToShow(const QString& channel, int timeoutMs)
{
    LetAnotherProcessComeForward();
    QLocalSocket socket;
    socket.connectToServer(channel);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The size less one leaves out the terminating zero: 5 bytes go out, ending in the line feed
    // the listener looks for.
    socket.write(ShowRequest, sizeof ShowRequest - 1);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

} // namespace okulon
