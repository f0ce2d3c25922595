#include "platform/qt/gui_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

namespace brennik {

namespace {

class InputSwallower : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::Close:
                return true;
            default:
                return false;
        }
    }
};

constexpr int kSlice = 10;

}  // namespace

void GuiClock::sleep(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    InputSwallower swallower;
    QCoreApplication* application = QCoreApplication::instance();
    if (application) application->installEventFilter(&swallower);
    while (timer.elapsed() < milliseconds) {
        if (application) QCoreApplication::processEvents(QEventLoop::AllEvents, kSlice);
        qint64 left = milliseconds - timer.elapsed();
        if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kSlice)));
    }
    if (application) application->removeEventFilter(&swallower);
}

std::int64_t GuiClock::nowMilliseconds() {
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

}  // namespace brennik
