// SPDX-License-Identifier: MIT
// What Qt's accessibility layer gets wrong for this program, set right.
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>

namespace {

// A menu entry with empty text: Qt names it by its text, so a screen reader would say nothing.
class BlankMenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The entry keeps only a guarded pointer to its action and asks the menu afresh in each
    // method, so nothing about the menu is cached here.
    explicit BlankMenuItem(QAction* action) : action_(action) {}

    // QPointer turns null when the action is destroyed, so an interface that outlives its entry
    // reports itself invalid instead of pointing at freed memory.
    bool isValid() const override { return action_ != nullptr && menu() != nullptr; }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        // windowHandle is itself null until the menu has a native window, which happens when it is
        // first shown.
        QMenu* owner = menu();
        return owner == nullptr ? nullptr : owner->windowHandle();
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    // Kinds other than name and description, such as Value or Help, give an empty string.
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return QStringLiteral("Entrée vide, sans effet");
        case QAccessible::Description:
            return QStringLiteral("Ne choisit aucun pays : referme seulement le menu.");
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        QMenu* owner = menu();
        if (owner == nullptr || !owner->isVisible())
            return {};
        // actionGeometry is in the menu's own coordinates while accessibility wants screen ones,
        // so the corner is mapped and the size kept; a closed menu has given an empty rectangle
        // above.
        const QRect area = owner->actionGeometry(action_);
        return {owner->mapToGlobal(area.topLeft()), area.size()};
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu* owner = menu();
        state.focusable = true;
        // Invisible is tested first, so a closed menu that still remembers an active action never
        // reports it as focused.
        if (owner == nullptr || !owner->isVisible())
            state.invisible = true;
        else if (owner->activeAction() == action_)
            state.focused = true;
        if (!action_->isEnabled())
            state.disabled = true;
        return state;
    }

    // Qt reaches doAction only through this cast. The static_cast is needed because the action
    // interface is the second base, whose address differs from that of the object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !action_)
            return;
        // As a choice with the mouse: the item triggers, which does nothing, and the menu closes.
        action_->trigger();
        // The menu is looked up again after the trigger: had a handler deleted the action, action_
        // would now be null and menu() would return null too.
        if (QMenu* owner = menu())
            owner->hide();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // An action made by QMenu::addAction(text) has that menu as its parent, which is how the entry
    // finds it; null when the action is gone or its parent is no menu.
    QMenu* menu() const { return action_ ? qobject_cast<QMenu*>(action_->parent()) : nullptr; }

    QPointer<QAction> action_;
};

QAccessibleInterface* program_accessible(const QString& class_name, QObject* object)
{
    // Qt asks the factories once for each class up the inheritance chain; a QMessageBox, for
    // example, comes as QMessageBox, QDialog, QWidget and QObject. Only the object's own class is
    // answered.
    if (object == nullptr || class_name != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* action = qobject_cast<QAction*>(object)) {
        // Separators have empty text as well but keep Qt's own interface, as do entries with text;
        // the new object passes to Qt's accessibility cache, which deletes it.
        if (action->text().isEmpty() && !action->isSeparator() && qobject_cast<QMenu*>(action->parent()) != nullptr)
            return new BlankMenuItem(action);
        return nullptr;
    }
    if (object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        // QDialog has its own interface; a plain widget made a dialog window would be a filler.
        if (widget->isWindow() && widget->windowType() == Qt::Dialog && qobject_cast<QDialog*>(widget) == nullptr)
            return new QAccessibleWidget(widget, QAccessible::Dialog);
    }
    // Null hands the object on to other factories and finally to Qt's defaults.
    return nullptr;
}

} // namespace

void install_accessible_roles()
{
    // A local static is initialised once, so the factory is installed on the first call and later
    // calls, one for each further window, do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(program_accessible);
        return true;
    }();
    (void)installed;
}
