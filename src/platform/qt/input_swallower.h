#pragma once

#include <QObject>

namespace brennik {

// While it lives, every mouse and keyboard event of the application, and every close request
// from the window manager, is dropped rather than delivered: the program's windows take no
// input, now or later, while other events (painting, timers) go on.
class InputSwallower : public QObject {
  public:
    InputSwallower();
    ~InputSwallower() override;
    InputSwallower(const InputSwallower&) = delete;
    InputSwallower& operator=(const InputSwallower&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace brennik
