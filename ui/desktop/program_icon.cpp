// SPDX-License-Identifier: MIT
#include "program_icon.h"

#include "icon_rendition.h"

#include <QGuiApplication>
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
            found = renditions_.insert(key, icon_rendition(picture_, wanted.width()));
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
    // What title bars and taskbars use up to a scale of 2 or so. The X11 window manager is sent
    // every size offered, twice, at each window's creation: a 256-pixel picture would cost more
    // than the rest of the icon together. Other sizes are still made when asked for.
    return {QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)};
}

bool application_shows_program_icon() { return QGuiApplication::windowIcon().cacheKey() == program_icon().cacheKey(); }

QIcon program_icon()
{
    static const QIcon icon(new PixelIconEngine(QImage(program_icon_xpm)));
    return icon;
}
