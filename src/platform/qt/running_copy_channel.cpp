#include "platform/qt/running_copy_channel.h"

#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include "platform/processes/peer_credentials.h"

namespace brennik {

namespace {

constexpr int kWaitMilliseconds = 2000;
// A request is its first line, and for a file the path after it, up to the end of the
// connection: any byte but NUL may stand in a path.
constexpr qsizetype kLongestRequest = 8192;
// A later start sends its request at once: a connection that has not ended by then is closed,
// and no more are held at once than any real use needs, so that no flood of connections can
// take the descriptors the program needs for its own work.
constexpr int kLongestRequestMilliseconds = 3000;
constexpr int kMostHeldAtOnce = 16;
const QByteArray kComeForward = "come forward\n";
const QByteArray kOpen = "open\n";

// True means that the bytes were written and the connection closed, not that the request was
// understood.
bool send(const std::string& socketPath, const QByteArray& request) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(kWaitMilliseconds)) return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(kWaitMilliseconds)) return false;
    // The end of the connection ends the request; the running copy then closes it in turn.
    socket.disconnectFromServer();
    // The disconnection may already be complete, and waiting on an unconnected socket would return
    // false.
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(kWaitMilliseconds);
}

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
        if (held_ >= kMostHeldAtOnce ||
            !peerIsThisUser(static_cast<long>(peer->socketDescriptor()))) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        ++held_;
        auto request = std::make_shared<QByteArray>();
        connect(peer, &QLocalSocket::readyRead, this, [peer, request] {
            *request += peer->readAll();
            if (request->size() > kLongestRequest) peer->abort();
        });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer, request] {
            --held_;
            *request += peer->readAll();
            if (request->size() <= kLongestRequest && !request->isEmpty()) takeRequest(*request);
            peer->deleteLater();
        });
        // Cut short, the request is dropped: abort() empties what was read.
        QTimer::singleShot(kLongestRequestMilliseconds, peer, [peer, request] {
            request->clear();
            peer->abort();
        });
    }
}

// "open\n/tmp/a b" hands over "/tmp/a b"; an empty path, a NUL or an unknown request is ignored
// without a signal.
void RunningCopyChannel::takeRequest(const QByteArray& request) {
    if (request == kComeForward) {
        emit comeForwardRequested();
    } else if (request.startsWith(kOpen) && request.size() > kOpen.size() &&
               !request.contains('\0')) {
        emit fileHandedOver(request.mid(kOpen.size()).toStdString());
    }
}

bool askRunningCopyToComeForward(const std::string& socketPath) {
    return send(socketPath, kComeForward);
}

bool handFileToRunningCopy(const std::string& socketPath, const std::string& hostPath) {
    return send(socketPath, kOpen + QByteArray::fromStdString(hostPath));
}

}  // namespace brennik
