/*
 * Gives screen readers an object tree for a list whose rows are painted and have no widgets. Qt
 * calls the factory for a view and gets a ListAccessible, which creates a RowAccessible when a
 * child is asked for; a row in turn creates a ChevronAccessible if its index has disclosure text.
 * The objects are registered with QAccessible and kept by id, and each parent deletes the children
 * it created. Names and states are read from the model's roles on each query, and presses go back
 * to the view through activate() and disclose().
 */
#include "QuorvelApp/Screens/Apps/TableListAccessibility.hpp"

#include "QuorvelApp/Screens/Apps/TableListView.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPersistentModelIndex>
#include <QPointer>

#include <mutex>
#include <unordered_map>

namespace quorvel::TableListAccessibility {
namespace {

// The expansion chevron of a painted group row: a button named "Expand …" or "Collapse …".
class ChevronAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChevronAccessible(TableListView* view, const QModelIndex& index, QAccessibleInterface* row)
        : view_(view), index_(index), row_(row)
    {
    }

    // An empty name means the row no longer offers expansion, so the button turns invalid although
    // its index may still be good.
    bool isValid() const override
    {
        return view_ && index_.isValid() && index_.model() == view_->model() && !name().isEmpty();
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return row_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override { return type == QAccessible::Name ? name() : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    // The chevron reports the whole row's rectangle, not the smaller area where it is painted.
    QRect rect() const override { return row_ ? row_->rect() : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        state.focusable = !state.invalid;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Assistive tools reach the press action through this cast; without it the button could be
        // read but not pressed.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return isValid() ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString& action) override
    {
        // The persistent index supplies the row's present number, which may have changed since
        // this object was made.
        if (action == pressAction() && isValid())
            view_->disclose(index_.row());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QString name() const { return index_.data(DisclosureRole).toString(); }

    QPointer<TableListView> view_;
    QPersistentModelIndex index_;
    // Not owned. The row deletes its chevron in its own destructor, so the chevron is gone before
    // this pointer would dangle.
    QAccessibleInterface* row_;
};

// One painted row. It follows its model index, so a reset of the rows makes it invalid instead of
// describing whatever row now sits at its place.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(TableListView* view, const QModelIndex& index) : view_(view), index_(index) {}
    // The interface belongs to QAccessible's cache once registered, so it is removed by id and not
    // with a plain delete.
    ~RowAccessible() override
    {
        if (chevron_)
            QAccessible::deleteAccessibleInterface(chevron_);
    }

    int row() const { return index_.row(); }

    bool isValid() const override
    {
        // The view may have been destroyed, the row removed or the model swapped; any of these
        // makes the row invalid. The order matters, as view_ must be checked before it is used.
        return view_ && index_.isValid() && index_.model() == view_->model();
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index != 0 || !hasChevron())
            return nullptr;
        // Created on first request and reused afterwards. The id stays if the disclosure text goes
        // away for a time; child() then returns null until the text is back.
        if (!chevron_)
            chevron_ = QAccessible::registerAccessibleInterface(
                new ChevronAccessible(view_, index_, const_cast<RowAccessible*>(this)));
        return QAccessible::accessibleInterface(chevron_);
    }
    int childCount() const override { return hasChevron() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && chevron_ && child == QAccessible::accessibleInterface(chevron_) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        // Without this check a removed row would be asked for data through an invalid index.
        if (!isValid())
            return {};
        switch (type) {
        case QAccessible::Name:
            return index_.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
        case QAccessible::Help:
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect() is relative to the viewport, while accessibility wants screen coordinates,
        // so the corner is mapped and the size kept.
        const QRect local = view_->visualRect(index_);
        return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override { return isButton() ? QAccessible::Button : QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // A row scrolled out of view stays in the tree and is marked invisible; one that is partly
        // in view counts as visible.
        if (!view_->viewport()->rect().intersects(view_->visualRect(index_)))
            state.invisible = true;
        if (isButton()) {
            state.focusable = true;
            state.selectable = true;
        }
        // Keyboard focus lies on the view, so the selected row is reported as focused while the
        // view has it.
        if (index_.data(SelectedRole).toBool()) {
            state.selected = true;
            state.focused = view_->hasFocus();
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return isButton() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // Rows without the button role list no action, and a press sent to them anyway is ignored.
        if (name == pressAction() && isButton())
            view_->activate(index_.row());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool isButton() const { return isValid() && index_.data(ButtonRole).toBool(); }
    bool hasChevron() const { return isValid() && !index_.data(DisclosureRole).toString().isEmpty(); }

    QPointer<TableListView> view_;
    QPersistentModelIndex index_;
    // Zero means no chevron has been created yet. It is mutable because child() is const but
    // creates on demand.
    mutable QAccessible::Id chevron_ = 0;
};

// The list: its children are the rows (the scroll bar and viewport are left out, as in Qt's own lists).
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(TableListView* view) : QAccessibleWidget(view, QAccessible::List) {}

    ~ListAccessible() override
    {
        // Deleting a row also deletes its chevron, through the row's destructor.
        for (const auto& [row, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }

    // A view without a model counts as empty, so child() and focusChild() return before they use
    // the model.
    int childCount() const override { return model() ? model()->rowCount() : 0; }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A cached row is returned only if it is valid and still at this position. If a row is
        // inserted above row 2, the object cached under 2 now reports 3, so it is deleted and a
        // new one is made for the row now at 2.
        if (const auto found = rows_.find(index); found != rows_.end()) {
            auto* cached = static_cast<RowAccessible*>(QAccessible::accessibleInterface(found->second));
            if (cached && cached->isValid() && cached->row() == index)
                return cached;
            QAccessible::deleteAccessibleInterface(found->second);
            rows_.erase(found);
        }
        auto* row = new RowAccessible(view(), model()->index(index, 0));
        rows_[index] = QAccessible::registerAccessibleInterface(row);
        return row;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cast yields null for other kinds of interface, and the parent comparison turns away
        // rows of another list; both give -1.
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        return row && row->isValid() && row->parent() == this ? row->row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates and is mapped to the viewport for indexAt().
        // Blank space below the rows gives an invalid index and so no child.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        // Follows the selection and takes the first selected row, whether or not the view has
        // focus. The scan reads the model directly, so it creates an accessible object for the
        // match alone.
        for (int index = 0; index < childCount(); ++index) {
            if (model()->index(index, 0).data(SelectedRole).toBool())
                return child(index);
        }
        return nullptr;
    }

private:
    TableListView* view() const { return static_cast<TableListView*>(widget()); }
    QAbstractItemModel* model() const { return view()->model(); }

    // Maps a row number to the id of the object last made for it. Entries can be stale after the
    // model changes, so look rows up through child().
    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

// Table lists carry no meta-object of their own, so Qt asks with the class name "QListView".
QAccessibleInterface* tableListFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QListView") || !object)
        return nullptr;
    // A plain QListView has the same class name; the cast fails for it, and returning null leaves
    // it to Qt's other factories.
    if (auto* view = dynamic_cast<TableListView*>(object))
        return new ListAccessible(view);
    return nullptr;
}

} // namespace

void install()
{
    static std::once_flag installed;
    // Repeated calls, even from several threads, register the factory once.
    std::call_once(installed, [] { QAccessible::installFactory(tableListFactory); });
}

} // namespace quorvel::TableListAccessibility
