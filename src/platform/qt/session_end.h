#pragma once

#include <QObject>

class QSocketNotifier;

namespace brennik {

// The end of the desktop session: SIGTERM, SIGHUP and the session manager's request to save,
// turned into one Qt signal that arrives on the window thread like any other event. Only one
// may exist in a process.
class SessionEndWatcher : public QObject {
    Q_OBJECT
  public:
    explicit SessionEndWatcher(QObject* parent = nullptr);
    ~SessionEndWatcher() override;

  signals:
    void endRequested();

  private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace brennik
