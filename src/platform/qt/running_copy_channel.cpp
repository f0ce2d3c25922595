#include "platform/qt/running_copy_channel.h"

#include <QLocalSocket>

#include "platform/processes/peer_credentials.h"

namespace brennik {

namespace {

constexpr int kWaitMilliseconds = 2000;
constexpr qint64 kLongestRequest = 256;
const QByteArray kComeForward = "come forward\n";

}  // namespace

RunningCopyChannel::RunningCopyChannel(const std::string& socketPath) {
    const QString path = QString::fromStdString(socketPath);
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(path);
    connect(&server_, &QLocalServer::newConnection, this, &RunningCopyChannel::takeConnection);
}

void RunningCopyChannel::takeConnection() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!peerIsThisUser(static_cast<long>(peer->socketDescriptor()))) {
            peer->abort();
            continue;
        }
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > kLongestRequest) peer->abort();
                return;
            }
            if (peer->readLine(kLongestRequest) == kComeForward) emit comeForwardRequested();
            peer->disconnectFromServer();
        });
    }
}

bool askRunningCopyToComeForward(const std::string& socketPath) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(kWaitMilliseconds)) return false;
    socket.write(kComeForward);
    bool sent = socket.waitForBytesWritten(kWaitMilliseconds);
    socket.waitForDisconnected(kWaitMilliseconds);
    return sent;
}

}  // namespace brennik
