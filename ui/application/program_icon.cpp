// SPDX-License-Identifier: MIT
// The program's icon, from the renditions drawn at build time.
#include "program_icon.h"

#include "icon_rendition.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

// Drawn at build time from program_icon.xpm, the picture the installed theme icons are drawn
// from too, so the window and the desktop show one drawing.
#include "program_icon_pixels.h"

namespace {

// The renditions drawn at build time, read in place; another size is drawn from the picture the
// first time it is asked for.
QImage built_rendition(const program_icon_pixels::Rendition& rendition)
{
    return {reinterpret_cast<const uchar*>(rendition.pixels), rendition.side, rendition.side,
            qsizetype(rendition.side) * 4, QImage::Format_ARGB32};
}

class PixelIconEngine final : public QIconEngine {
public:
    PixelIconEngine()
    {
        for (const program_icon_pixels::Rendition& rendition : program_icon_pixels::renditions)
            renditions_.insert(key_of(QSize(rendition.side, rendition.side)), built_rendition(rendition));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize wanted = actual_size(size);
        if (wanted.isEmpty())
            return {};
        const qint64 key = key_of(wanted);
        auto found = renditions_.constFind(key);
        if (found == renditions_.constEnd())
            found = renditions_.insert(key, icon_rendition(picture(), wanted.width()));
        // Kept in the format the window system is sent, rather than converted to one for
        // drawing and back for each window made.
        return QPixmap::fromImage(*found, Qt::NoFormatConversion);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return actual_size(size); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return program_icon_sizes(); }

    QIconEngine* clone() const override { return new PixelIconEngine(); }
    QString key() const override { return QStringLiteral("quorvane-pixel"); }

private:
    // A square no larger than asked for, as QIcon promises.
    static QSize actual_size(const QSize& size)
    {
        const int side = std::min(size.width(), size.height());
        return side > 0 ? QSize(side, side) : QSize();
    }

    static qint64 key_of(const QSize& size) { return (qint64(size.width()) << 32) | size.height(); }

    // The 32 by 32 picture itself, the first rendition.
    static QImage picture() { return built_rendition(program_icon_pixels::renditions[0]); }

    // Images, not pixmaps: the icon may outlive the application object, and pixmaps may not.
    QHash<qint64, QImage> renditions_;
};

} // namespace

QList<QSize> program_icon_sizes()
{
    // Those drawn at build time (ui/CMakeLists.txt says why these).
    QList<QSize> sizes;
    for (const program_icon_pixels::Rendition& rendition : program_icon_pixels::renditions)
        sizes << QSize(rendition.side, rendition.side);
    return sizes;
}

bool application_shows_program_icon() { return QGuiApplication::windowIcon().cacheKey() == program_icon().cacheKey(); }

QIcon program_icon()
{
    static const QIcon icon(new PixelIconEngine());
    return icon;
}
