#pragma once

#include <QLocalServer>
#include <QObject>

#include <string>

// The running copy's door for a later start of the program: a local socket in the private
// runtime folder, never a public one, whose peer must be this user. A later start asks the
// running copy to come forward through it, or hands it a file. A connection is held a few
// seconds at most, and only so many at once.
namespace brennik {

class RunningCopyChannel : public QObject {
    Q_OBJECT
  public:
    // Listens at socketPath; a socket a crashed run left there goes first (the caller holds the
    // instance lock, so no copy listens there).
    explicit RunningCopyChannel(const std::string& socketPath);
    bool listening() const { return server_.isListening(); }

  signals:
    void comeForwardRequested();
    // A later start named this file (a host path) on its command line.
    void fileHandedOver(const std::string& hostPath);

  private:
    void takeConnection();
    void takeRequest(const QByteArray& request);

    QLocalServer server_;
    int held_ = 0;  // connections open now
};

// A later start's requests to the copy listening at socketPath; false when none took it.
bool askRunningCopyToComeForward(const std::string& socketPath);
bool handFileToRunningCopy(const std::string& socketPath, const std::string& hostPath);

}  // namespace brennik
