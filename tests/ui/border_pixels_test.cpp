// SPDX-License-Identifier: MIT
// Run at several QT_SCALE_FACTOR values, fractional ones among them: every panel and button of
// the main window keeps each border line that the layout leaves visible, and the layout scales
// as a whole.
#include "shown_main_window.h"
#include "text_panel_widget.h"

#include <QPushButton>
#include <QTest>

#include <cmath>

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

private:
    std::unique_ptr<ShownMainWindow> window_;
};

QTEST_MAIN(BorderPixelsTest)
#include "border_pixels_test.moc"
