#pragma once

#include <QFont>
#include <QStringList>

class QCheckBox;

namespace brennik {

// font, made smaller a quarter point at a time where needed, so that every one of texts fits
// in width pixels: the design's controls keep their place and size whatever fonts the desktop
// has.
QFont fontFitting(QFont font, const QStringList& texts, int width);

// The pixels a check box leaves for its text beside its indicator.
int checkBoxTextWidth(const QCheckBox& box);

}  // namespace brennik
