// SPDX-License-Identifier: MIT
#include "program_icon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

// The same picture is turned into the installed theme icon at build time, so the window and the
// desktop show one drawing.
#include "program_icon.xpm"

namespace {

// Holds the one decoded picture; each rendition is made the first time its size is asked for.
class PixelIconEngine final : public QIconEngine {
public:
    explicit PixelIconEngine(QImage picture) : picture_(std::move(picture)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize wanted = actual_size(size);
        if (wanted.isEmpty())
            return {};
        const qint64 key = (qint64(wanted.width()) << 32) | wanted.height();
        auto found = renditions_.constFind(key);
        if (found == renditions_.constEnd())
            found = renditions_.insert(key, nearest_neighbour_rendition(picture_, wanted));
        return QPixmap::fromImage(*found);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return actual_size(size); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return program_icon_sizes(); }

    QIconEngine* clone() const override { return new PixelIconEngine(picture_); }
    QString key() const override { return QStringLiteral("quorvane-pixel"); }

private:
    // A square no larger than asked for, as QIcon promises.
    static QSize actual_size(const QSize& size)
    {
        const int side = std::min(size.width(), size.height());
        return side > 0 ? QSize(side, side) : QSize();
    }

    QImage picture_;
    // Images, not pixmaps: the icon may outlive the application object, and pixmaps may not.
    QHash<qint64, QImage> renditions_;
};

} // namespace

QList<QSize> program_icon_sizes()
{
    return {QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};
}

QImage nearest_neighbour_rendition(const QImage& picture, const QSize& size)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    if (size == source.size())
        return source;
    QImage target(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y * source.height() / size.height()));
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[x * source.width() / size.width()];
    }
    return target;
}

QIcon program_icon()
{
    static const QIcon icon(new PixelIconEngine(QImage(program_icon_xpm)));
    return icon;
}
