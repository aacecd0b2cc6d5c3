// SPDX-License-Identifier: MIT
// The application's style, with push buttons' bevels in whole device pixels.
#include "whole_pixel_style.h"

#include "text_panel_widget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace {

bool whole_scale(const QTransform& to_device)
{
    return to_device.type() <= QTransform::TxScale && to_device.m11() == std::floor(to_device.m11()) &&
           to_device.m22() == std::floor(to_device.m22());
}

class WholePixelStyle final : public QProxyStyle {
public:
    explicit WholePixelStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelButtonCommand || option == nullptr || painter == nullptr ||
            whole_scale(painter->deviceTransform()) || painter->deviceTransform().type() > QTransform::TxScale) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QTransform to_device = painter->deviceTransform();
        const QRect pixels = covered_device_pixels(to_device.mapRect(QRectF(option->rect)));
        if (pixels.isEmpty())
            return;
        QImage bevel(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        bevel.fill(Qt::transparent);
        {
            QPainter on_bevel(&bevel);
            // Under a plain or scaling transform the style draws through its pixmap cache, whose
            // pictures have the application's scale, not this picture's, and come out blended.
            // A shear far below a pixel keeps it drawing here directly.
            on_bevel.setWorldTransform(QTransform(1, 0, 1e-9, 1, 0, 0));
            const QRect at_one(QPoint(0, 0), pixels.size());
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton copy(*button);
                copy.rect = at_one;
                QProxyStyle::drawPrimitive(element, &copy, &on_bevel, widget);
            } else {
                QStyleOption copy(*option);
                copy.rect = at_one;
                QProxyStyle::drawPrimitive(element, &copy, &on_bevel, widget);
            }
        }
        painter->save();
        // A world transform that cancels the scale: coordinates are device pixels again.
        painter->setWorldTransform(to_device.inverted() * painter->worldTransform());
        painter->drawImage(pixels.topLeft(), bevel);
        painter->restore();
    }
};

} // namespace

QStyle* whole_pixel_style()
{
    static QPointer<QStyle> style;
    if (style.isNull()) {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        style = new WholePixelStyle(base);
        style->setParent(qApp);
    }
    return style.data();
}
