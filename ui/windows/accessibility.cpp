// SPDX-License-Identifier: MIT
// What Qt's accessibility layer gets wrong for this program, set right.
#include "accessibility.h"

#include "qt_translations.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QDialog>
#include <QLibraryInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

constexpr const char* description_property = "quorvaneEntryDescription";
constexpr const char* letter_property = "quorvaneEntryLetter";
constexpr const char* path_property = "quorvaneEntryPath";
constexpr const char* chart_property = "quorvaneChartPanel";

// A caption as it reads: its access letter's "&" gone, "&&" back to one "&".
QString without_access_mark(const QString& caption)
{
    QString text;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (caption[at] == u'&' && at + 1 < caption.size())
            ++at;
        text += caption[at];
    }
    return text;
}

// An entry of one of the program's menus. Qt's own says neither its description nor, to a
// screen reader that presents accelerators only, the keys that choose it; and it names an entry
// with empty text by that text, so that a screen reader would say nothing.
class MenuEntry final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuEntry(QAction* action) : action_(action) {}

    bool isValid() const override { return action_ != nullptr && menu() != nullptr; }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        QMenu* owner = menu();
        return owner == nullptr ? nullptr : owner->windowHandle();
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!action_)
            return {};
        const bool blank = action_->text().isEmpty();
        switch (kind) {
        case QAccessible::Name:
            return blank ? QStringLiteral("Entrée vide, sans effet") : without_access_mark(action_->text());
        case QAccessible::Description:
            return blank ? QStringLiteral("Ne choisit aucun pays : referme seulement le menu.")
                         : action_->property(description_property).toString();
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
        const QRect area = owner->actionGeometry(action_);
        return {owner->mapToGlobal(area.topLeft()), area.size()};
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu* owner = menu();
        state.focusable = true;
        if (owner == nullptr || !owner->isVisible())
            state.invisible = true;
        else if (owner->activeAction() == action_)
            state.focused = true;
        if (!action_->isEnabled())
            state.disabled = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !action_)
            return;
        // As a choice with the mouse: the item triggers and the menu closes.
        action_->trigger();
        if (QMenu* owner = menu())
            owner->hide();
    }
    // The form screen readers read: the letter within the menu, the keys from the window, and
    // those keys again where a reader looks for a shortcut that works at once.
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name != pressAction() || !action_)
            return {};
        const QString letter = action_->property(letter_property).toString();
        const QString path = action_->property(path_property).toString();
        if (letter.isEmpty())
            return {};
        return {letter, path, path};
    }

private:
    QMenu* menu() const { return action_ ? qobject_cast<QMenu*>(action_->parent()) : nullptr; }

    QPointer<QAction> action_;
};

// Qt's own interface of a text panel, with two things changed: it has no children (Qt shows
// the viewport, as an unnamed focused filler, and the hidden scroll bars with their holders),
// and a chart panel reads its bar glyphs as blanks, the same number of them, so that every
// offset a reader asks about still meets the same character.
class TextPanel final : public QAccessibleInterface,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TextPanel(QAccessibleInterface* qt_own) : own_(qt_own), own_id_(QAccessible::uniqueId(qt_own)) {}
    ~TextPanel() override { QAccessible::deleteAccessibleInterface(own_id_); }
    TextPanel(const TextPanel&) = delete;
    TextPanel& operator=(const TextPanel&) = delete;

    bool isValid() const override { return own_->isValid(); }
    QObject* object() const override { return own_->object(); }
    QWindow* window() const override { return own_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return own_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return own_->parent(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? heard(own_->text(kind)) : own_->text(kind);
    }
    void setText(QAccessible::Text kind, const QString& text) override { own_->setText(kind, text); }
    QRect rect() const override { return own_->rect(); }
    QAccessible::Role role() const override { return own_->role(); }
    QAccessible::State state() const override { return own_->state(); }
    QColor foregroundColor() const override { return own_->foregroundColor(); }
    QColor backgroundColor() const override { return own_->backgroundColor(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && own_->textInterface() != nullptr)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && own_->editableTextInterface() != nullptr)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return own_->interface_cast(type);
    }

    void selection(int index, int* start, int* end) const override { text_()->selection(index, start, end); }
    int selectionCount() const override { return text_()->selectionCount(); }
    void addSelection(int start, int end) override { text_()->addSelection(start, end); }
    void removeSelection(int index) override { text_()->removeSelection(index); }
    void setSelection(int index, int start, int end) override { text_()->setSelection(index, start, end); }
    int cursorPosition() const override { return text_()->cursorPosition(); }
    void setCursorPosition(int position) override { text_()->setCursorPosition(position); }
    QString text(int start, int end) const override { return heard(text_()->text(start, end)); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return heard(text_()->textBeforeOffset(offset, boundary, start, end));
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return heard(text_()->textAfterOffset(offset, boundary, start, end));
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return heard(text_()->textAtOffset(offset, boundary, start, end));
    }
    int characterCount() const override { return text_()->characterCount(); }
    QRect characterRect(int offset) const override { return text_()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return text_()->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { text_()->scrollToSubstring(start, end); }
    QString attributes(int offset, int* start, int* end) const override
    {
        return text_()->attributes(offset, start, end);
    }

    void deleteText(int start, int end) override { own_->editableTextInterface()->deleteText(start, end); }
    void insertText(int offset, const QString& text) override
    {
        own_->editableTextInterface()->insertText(offset, text);
    }
    void replaceText(int start, int end, const QString& text) override
    {
        own_->editableTextInterface()->replaceText(start, end, text);
    }

private:
    QAccessibleTextInterface* text_() const { return own_->textInterface(); }

    QString heard(QString text) const
    {
        const QObject* panel = own_->object();
        if (panel == nullptr || !panel->property(chart_property).toBool())
            return text;
        for (QChar& character : text) {
            // The block elements and shades (U+2580 to U+259F), of which the bars are made.
            if (character.unicode() >= 0x2580 && character.unicode() <= 0x259F)
                character = u' ';
        }
        return text;
    }

    QAccessibleInterface* own_;
    QAccessible::Id own_id_;
};

bool making_qt_own_panel = false;

QAccessibleInterface* text_panel(QObject* object)
{
    // Qt's interface comes from Qt's own factory, by asking again while this one stands aside;
    // the cache then holds it too, and the panel's interface deletes it when it goes. A debug
    // build of Qt asserts that an object is cached once: there the panel keeps Qt's interface.
    if (making_qt_own_panel || QLibraryInfo::isDebugBuild())
        return nullptr;
    making_qt_own_panel = true;
    QAccessibleInterface* qt_own = QAccessible::queryAccessibleInterface(object);
    making_qt_own_panel = false;
    return qt_own == nullptr ? nullptr : new TextPanel(qt_own);
}

QAccessibleInterface* program_accessible(const QString& class_name, QObject* object)
{
    if (object == nullptr || class_name != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* action = qobject_cast<QAction*>(object)) {
        const bool own_entry = action->text().isEmpty() || action->property(description_property).isValid();
        if (own_entry && !action->isSeparator() && qobject_cast<QMenu*>(action->parent()) != nullptr)
            return new MenuEntry(action);
        return nullptr;
    }
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (class_name == QLatin1String("TextPanelWidget"))
        return text_panel(object);
    // QDialog has its own interface; a plain widget made a dialog window would be a filler.
    if (widget->isWindow() && widget->windowType() == Qt::Dialog && qobject_cast<QDialog*>(widget) == nullptr)
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    return nullptr;
}

// Qt's bridge names the roles, in the language of the translations installed, when a screen
// reader first turns it on: they must be there before, and a program no reader reads never
// pays for them.
class TranslationsBeforeRoles final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            load_qt_translations();
    }
};

} // namespace

void install_accessible_roles()
{
    static const bool installed = [] {
        QAccessible::installFactory(program_accessible);
        static TranslationsBeforeRoles translations;
        QAccessible::installActivationObserver(&translations);
        if (QAccessible::isActive())
            load_qt_translations();
        return true;
    }();
    (void)installed;
}

void describe_menu_entry(QAction& entry, const QString& description, const QString& letter, const QString& path)
{
    entry.setProperty(description_property, description);
    entry.setProperty(letter_property, letter);
    entry.setProperty(path_property, path);
}

void read_chart_bars_as_blanks(QWidget& panel) { panel.setProperty(chart_property, true); }
