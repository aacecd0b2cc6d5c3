// SPDX-License-Identifier: MIT
// A sentence said to a screen reader through a notification of the window's.
#include "screen_reader_notice.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

// A notification with no widget of its own: screen readers speak one when it shows. Its object
// is a plain child of the window, so that it goes when the window goes.
class Notice final : public QAccessibleInterface {
public:
    Notice(QObject* anchor, QWidget* window) : anchor_(anchor), window_(window) {}

    bool isValid() const override { return anchor_ != nullptr && window_ != nullptr; }
    QObject* object() const override { return anchor_; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    // The application's: under a dialog, a screen reader would first say the dialog again.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? sentence_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    void say(const QString& sentence) { sentence_ = sentence; }

private:
    QPointer<QObject> anchor_;
    QPointer<QWidget> window_;
    QString sentence_;
};

constexpr const char* anchor_name = "ScreenReaderNotice";

} // namespace

void announce_to_screen_reader(QWidget& window, const QString& sentence)
{
    if (sentence.isEmpty())
        return;
    auto* anchor = window.findChild<QObject*>(QLatin1String(anchor_name), Qt::FindDirectChildrenOnly);
    Notice* notice = nullptr;
    if (anchor == nullptr) {
        anchor = new QObject(&window);
        anchor->setObjectName(QLatin1String(anchor_name));
        notice = new Notice(anchor, &window);
        // The cache owns it from now on and deletes it with its object.
        QAccessible::registerAccessibleInterface(notice);
    } else {
        notice = static_cast<Notice*>(QAccessible::queryAccessibleInterface(anchor));
    }
    notice->say(sentence);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
