#pragma once

#include <QColor>

namespace brennik {

// The main window's own grey and the lighter one of the controls on it.
inline const QColor kFormBack(192, 192, 192);
inline const QColor kControlBack(224, 224, 224);

}  // namespace brennik
