/*
 * Shrinks a font until the widest of several texts fits a given width, and works out that width
 * for a check box from its style.
 */
#include "platform/qt/text_fit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QStyle>

namespace brennik {

namespace {

constexpr qreal kSmallestPoints = 5.0;
constexpr qreal kStep = 0.25;

bool fits(const QFont& font, const QStringList& texts, int width) {
    QFontMetrics metrics(font);
    for (const QString& text : texts) {
        if (metrics.horizontalAdvance(text) > width) return false;
    }
    return true;
}

}  // namespace

QFont fontFitting(QFont font, const QStringList& texts, int width) {
    // The floor wins over the fit: at 5.2 points the next step would be 4.95, so the font is
    // returned as it is. A font sized in pixels reports -1 points and is never shrunk.
    while (!fits(font, texts, width) && font.pointSizeF() - kStep >= kSmallestPoints) {
        font.setPointSizeF(font.pointSizeF() - kStep);
    }
    return font;
}

int checkBoxTextWidth(const QCheckBox& box) {
    const QStyle* style = box.style();
    return box.width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box) -
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &box);
}

}  // namespace brennik
