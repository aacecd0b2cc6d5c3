// SPDX-License-Identifier: MIT
// Run at several QT_SCALE_FACTOR values, fractional ones among them: every panel and button of
// the main window keeps each border line that the layout leaves visible, and the layout scales
// as a whole. A panel's or a button's border is whole: as wide on all four sides and flush with
// the control's edge, nothing of it outside; a panel's stands out from the panel and from the
// window in a light and in a dark palette.
#include "shown_main_window.h"
#include "text_panel_widget.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <optional>

namespace {

enum Edge { left_edge = 1, top_edge = 2, right_edge = 4, bottom_edge = 8 };

// A border pixel is clearly darker than the window's background and than a panel's or a
// button's face.
bool is_border(QRgb pixel) { return qGray(pixel) < 0xd8; }

// Whether, at each of several places along one edge of `control`, the grab holds a border
// pixel within the device pixels that the edge's one logical pixel covers.
QString missing_border(const QImage& grab, qreal ratio, const QRect& control, Edge edge)
{
    const bool vertical = edge == left_edge || edge == right_edge;
    const int along_start = vertical ? control.top() : control.left();
    const int along_length = vertical ? control.height() : control.width();
    const int across = edge == left_edge    ? control.left()
                       : edge == top_edge   ? control.top()
                       : edge == right_edge ? control.right()
                                            : control.bottom();
    // The device pixels of logical pixel `across`, with one pixel's slack either side.
    const int from = static_cast<int>(std::floor(across * ratio)) - 1;
    const int to = static_cast<int>(std::ceil((across + 1) * ratio));
    for (int step = 1; step <= 5; ++step) {
        const int along = static_cast<int>(std::lround((along_start + along_length * (0.2 + 0.1 * step)) * ratio));
        bool found = false;
        for (int at = from; at <= to && !found; ++at) {
            const QPoint pixel = vertical ? QPoint(at, along) : QPoint(along, at);
            found = grab.valid(pixel) && is_border(grab.pixel(pixel));
        }
        if (!found)
            return QStringLiteral("no border at %1 of %2").arg(along).arg(along_length);
    }
    return {};
}

// A dark desktop theme as GTK's Adwaita dark gives it: the palette's mid tone is barely darker
// than the panels, so a border in that tone vanishes.
QPalette dark_palette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xff, 0xff, 0xff));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    dark.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::Mid, QColor(0x27, 0x27, 0x27));
    dark.setColor(QPalette::Dark, QColor(0x1b, 0x1b, 0x1b));
    dark.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    return dark;
}

// The device pixels that a logical edge at `at` starts on, as the raster engine rounds it.
int device_edge(int at, qreal ratio) { return static_cast<int>(std::floor(at * ratio + 0.5)); }

// One side of a control in device pixels: where its border starts, which way is inwards, and
// the span of pixels along it that lie clear of the corners.
struct Side {
    QString name;
    QPoint first;  // the border's outermost pixel at the start of the span
    QPoint inward; // one pixel inwards
    QPoint along;  // one pixel along the side
    int length = 0;
};

// The sides of `device` that `edges` names, without the `corner` pixels at either end.
QList<Side> sides_of(const QRect& device, int corner, int edges)
{
    QList<Side> sides;
    const int across = device.width() - 2 * corner;
    const int down = device.height() - 2 * corner;
    if ((edges & left_edge) != 0)
        sides.append({"left", QPoint(device.left(), device.top() + corner), {1, 0}, {0, 1}, down});
    if ((edges & right_edge) != 0)
        sides.append({"right", QPoint(device.right(), device.top() + corner), {-1, 0}, {0, 1}, down});
    if ((edges & top_edge) != 0)
        sides.append({"top", QPoint(device.left() + corner, device.top()), {0, 1}, {1, 0}, across});
    if ((edges & bottom_edge) != 0)
        sides.append({"bottom", QPoint(device.left() + corner, device.bottom()), {0, -1}, {1, 0}, across});
    return sides;
}

// The device pixels a control covers in the window's grab.
QRect device_rect(const TForm1& form, const QWidget* control, qreal ratio)
{
    const QPoint at = control->mapTo(&form, QPoint(0, 0));
    return {
        QPoint(device_edge(at.x(), ratio), device_edge(at.y(), ratio)),
        QPoint(device_edge(at.x() + control->width(), ratio) - 1, device_edge(at.y() + control->height(), ratio) - 1)};
}

// Why a border line of `border` on `other` does not stand out enough (3 to 1), or nothing.
QString too_faint(const QString& name, QRgb border, QRgb other)
{
    const double contrast = contrast_ratio(QColor(border), QColor(other));
    if (contrast >= 3.0)
        return {};
    return QStringLiteral("%1: border #%2 on #%3 stands out %4 to 1")
        .arg(name)
        .arg(border & 0xffffff, 6, 16)
        .arg(other & 0xffffff, 6, 16)
        .arg(contrast);
}

// Whether the logical point under device pixel `pixel` lies on or next to a control or label
// other than `control`; with `above_only`, only those stacked above it count.
bool near_another_control(const TForm1& form, const QWidget* control, const QPoint& pixel, qreal ratio, bool above_only)
{
    const QPointF logical((pixel.x() + 0.5) / ratio, (pixel.y() + 0.5) / ratio);
    bool above = false;
    for (const QWidget* other : form.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == control) {
            above = true;
            continue;
        }
        if (!other->isVisible() || (above_only && !above))
            continue;
        const QRectF around = QRectF(other->mapTo(&form, QPoint(0, 0)), other->size()).adjusted(-1, -1, 1, 1);
        if (around.contains(logical))
            return true;
    }
    return false;
}

} // namespace

class BorderPixelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { window_ = std::make_unique<ShownMainWindow>(); }
    void cleanupTestCase() { window_.reset(); }

    void everyVisibleBorderLineIsDrawn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("edges");

        constexpr int all = left_edge | top_edge | right_edge | bottom_edge;
        QTest::newRow("Memo1") << "Memo1" << all;
        QTest::newRow("Memo2") << "Memo2" << all;
        QTest::newRow("Memo6") << "Memo6" << all;
        QTest::newRow("Memo7") << "Memo7" << all;
        // Memo7 lies over the top rows of Memo5 and over the bottom row of Button11.
        QTest::newRow("Memo5") << "Memo5" << (left_edge | right_edge | bottom_edge);
        QTest::newRow("Button11") << "Button11" << (left_edge | top_edge | right_edge);
        QTest::newRow("Beginning") << "Beginning" << all;
        QTest::newRow("Button13") << "Button13" << all;
        QTest::newRow("Button9") << "Button9" << all;
        QTest::newRow("Button3") << "Button3" << all;
        QTest::newRow("Button2") << "Button2" << all;
    }

    void everyVisibleBorderLineIsDrawn()
    {
        QFETCH(QString, name);
        QFETCH(int, edges);

        TForm1& form = window_->form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* control = form.findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        const QImage grab = form.grab().toImage();
        const qreal ratio = grab.devicePixelRatio();
        // The layout scales as a whole: the grab is the logical window at the scale.
        QCOMPARE(grab.width(), static_cast<int>(std::ceil(form.width() * ratio - 0.01)));
        const QRect place(control->mapTo(&form, QPoint(0, 0)), control->size());
        for (const Edge edge : {left_edge, top_edge, right_edge, bottom_edge}) {
            if ((edges & edge) == 0)
                continue;
            const QString missing = missing_border(grab, ratio, place, edge);
            QVERIFY2(
                missing.isEmpty(),
                qPrintable(
                    QStringLiteral("%1, edge %2 at scale %3: %4").arg(name).arg(int(edge)).arg(ratio).arg(missing)));
        }
    }

    void panelBorderIsWholeAndFlushOnEverySide_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("edges");
        QTest::addColumn<bool>("dark");

        constexpr int all = left_edge | top_edge | right_edge | bottom_edge;
        const QList<std::pair<const char*, int>> panels{{"Memo1", all},
                                                        {"Memo2", all},
                                                        {"Memo6", all},
                                                        {"Memo7", all},
                                                        // Memo7 lies over Memo5's top rows.
                                                        {"Memo5", left_edge | right_edge | bottom_edge}};
        for (const bool dark : {false, true})
            for (const auto& [name, edges] : panels)
                QTest::addRow("%s, %s", name, dark ? "dark" : "light") << name << edges << dark;
    }

    void panelBorderIsWholeAndFlushOnEverySide()
    {
        QFETCH(QString, name);
        QFETCH(int, edges);
        QFETCH(bool, dark);

        const QPalette desktop_palette = QApplication::palette();
        if (dark)
            QApplication::setPalette(dark_palette());
        std::optional<ShownMainWindow> shown(std::in_place);
        QApplication::setPalette(desktop_palette);
        TForm1& form = shown->form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* panel = form.findChild<TextPanelWidget*>(name);
        QVERIFY(panel != nullptr);
        const QImage grab = form.grab().toImage();
        const qreal ratio = grab.devicePixelRatio();

        const QRect device = device_rect(form, panel, ratio);
        // One logical pixel, whole: one device pixel below a scale of 2, two from 2 to 2.99, as
        // wide as a button's border line.
        const int width = std::max(1, static_cast<int>(std::floor(ratio)));
        // Right of Label7 and below the buttons the client area is bare.
        const QPoint bare = form.centralWidget()->mapTo(&form, QPoint(470, 260));
        const QRgb background = grab.pixel(QPoint(bare.x(), bare.y()) * ratio);
        const QRgb face = grab.pixel(device.center());
        const QRgb border = grab.pixel(device.topLeft() + QPoint(0, device.height() / 2));
        QVERIFY2(border != face && border != background, "no border on the left side");

        int outside_checked = 0;
        for (const Side& side : sides_of(device, width, edges)) {
            for (int step = 0; step < side.length; ++step) {
                const QPoint edge = side.first + side.along * step;
                if (near_another_control(form, panel, edge, ratio, true))
                    continue;
                const auto where = [&](const QPoint& pixel) {
                    return qPrintable(QStringLiteral("%1, %2 side, %3 at scale %4: pixel (%5, %6) is #%7")
                                          .arg(name, side.name, dark ? "dark" : "light")
                                          .arg(ratio)
                                          .arg(pixel.x())
                                          .arg(pixel.y())
                                          .arg(grab.pixel(pixel) & 0xffffff, 6, 16, QChar(u'0')));
                };
                for (int k = 0; k < width; ++k)
                    QVERIFY2(grab.pixel(edge + side.inward * k) == border, where(edge + side.inward * k));
                QVERIFY2(grab.pixel(edge + side.inward * width) == face, where(edge + side.inward * width));
                const QPoint outside = edge - side.inward;
                if (near_another_control(form, panel, outside, ratio, false))
                    continue;
                QVERIFY2(grab.pixel(outside) == background, where(outside));
                ++outside_checked;
            }
        }
        QVERIFY(outside_checked > 0);
        for (const QRgb other : {face, background}) {
            const QString faint = too_faint(name, border, other);
            QVERIFY2(faint.isEmpty(), qPrintable(faint));
        }
    }

    void buttonBorderIsWholeAndFlushOnEverySide_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("edges");

        constexpr int all = left_edge | top_edge | right_edge | bottom_edge;
        QTest::newRow("Beginning") << "Beginning" << all;
        QTest::newRow("Button13") << "Button13" << all;
        QTest::newRow("Button9") << "Button9" << all;
        QTest::newRow("Button3") << "Button3" << all;
        QTest::newRow("Button4") << "Button4" << all;
        QTest::newRow("Button2") << "Button2" << all;
        QTest::newRow("Button1") << "Button1" << all;
        // Memo7 lies over Button11's bottom row.
        QTest::newRow("Button11") << "Button11" << (left_edge | top_edge | right_edge);
    }

    // A button's border line is one colour, as wide on every side as on its left, starts on the
    // button's first device pixel and leaves the window's background outside it untouched.
    void buttonBorderIsWholeAndFlushOnEverySide()
    {
        QFETCH(QString, name);
        QFETCH(int, edges);

        TForm1& form = window_->form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* button = form.findChild<QPushButton*>(name);
        QVERIFY(button != nullptr);
        const QImage grab = form.grab().toImage();
        const qreal ratio = grab.devicePixelRatio();
        const QRect device = device_rect(form, button, ratio);
        const QPoint bare = form.centralWidget()->mapTo(&form, QPoint(470, 260));
        const QRgb background = grab.pixel(QPoint(bare.x(), bare.y()) * ratio);

        const QPoint left_middle(device.left(), device.center().y());
        const QRgb border = grab.pixel(left_middle);
        QVERIFY2(border != background, "no border on the left side");
        int width = 0;
        while (width < device.width() / 2 && grab.pixel(left_middle + QPoint(width, 0)) == border)
            ++width;
        QCOMPARE(width, std::max(1, static_cast<int>(std::floor(ratio))));

        // The corners are rounded.
        const int corner = width + static_cast<int>(std::ceil(3 * ratio));
        int outside_checked = 0;
        for (const Side& side : sides_of(device, corner, edges)) {
            for (int step = 0; step < side.length; ++step) {
                const QPoint edge = side.first + side.along * step;
                if (near_another_control(form, button, edge, ratio, true))
                    continue;
                const auto where = [&](const QPoint& pixel) {
                    return qPrintable(QStringLiteral("%1, %2 side at scale %3: pixel (%4, %5) is #%6, border #%7")
                                          .arg(name, side.name)
                                          .arg(ratio)
                                          .arg(pixel.x())
                                          .arg(pixel.y())
                                          .arg(grab.pixel(pixel) & 0xffffff, 6, 16, QChar(u'0'))
                                          .arg(border & 0xffffff, 6, 16, QChar(u'0')));
                };
                for (int k = 0; k < width; ++k)
                    QVERIFY2(grab.pixel(edge + side.inward * k) == border, where(edge + side.inward * k));
                QVERIFY2(grab.pixel(edge + side.inward * width) != border, where(edge + side.inward * width));
                // Button1 and Button2 start at the client area's left edge.
                const QPoint outside = edge - side.inward;
                if (!grab.valid(outside) || near_another_control(form, button, outside, ratio, false))
                    continue;
                QVERIFY2(grab.pixel(outside) == background, where(outside));
                ++outside_checked;
            }
        }
        QVERIFY(outside_checked > 0);
    }

private:
    std::unique_ptr<ShownMainWindow> window_;
};

QTEST_MAIN(BorderPixelsTest)
#include "border_pixels_test.moc"
