/*
 * Builds the Apps screen and keeps it in step with the app model. The picker and the search field
 * write to the model, and the model's signals lead back into the refresh methods, so a change made
 * elsewhere takes the same path as a click. The constructor creates the widgets, connects the
 * signals and then runs refreshMode() and refreshSelection() once for the first state. A mode
 * change replaces the whole list widget, while a selection change swaps the search field and
 * status bar for the side panel. The model is held by reference and must outlive the screen, whose
 * destructor still uses it.
 */
#include "QuorvelApp/Screens/Apps/AppsScreen.hpp"

#include "QuorvelApp/Design/SearchField.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Apps/AppsScreenTexts.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableView.hpp"
#include "QuorvelApp/Screens/Apps/ProcessesTableView.hpp"
#include "QuorvelApp/Screens/Apps/StatusBar.hpp"
#include "QuorvelApp/Screens/Apps/SidePanelSlot.hpp"
#include "QuorvelApp/Window/Pane.hpp"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Stands in the side panel's place until the process panel is installed: the subject's name on the pane.
class PlaceholderPanel : public QWidget {
public:
    explicit PlaceholderPanel(AppModel& model) : model_(model)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        name_ = new TextLabel(QString(), Fonts::sectionTitle, Theme::label);
        column->addWidget(name_);
        column->addStretch(1);
        // The panel is the context of both connections, so Qt drops them when the panel is deleted
        // and refresh() cannot run on a dead object.
        connect(&model_, &AppModel::selectionChanged, this, [this] { refresh(); });
        connect(&model_, &AppModel::snapshotChanged, this, [this] { refresh(); });
        refresh();
    }

protected:
    void paintEvent(QPaintEvent*) override { paneSurface::paint(this); }

private:
    void refresh()
    {
        // With no subject the name is emptied. A selected group shows the group's name, a single
        // process its own.
        const std::optional<SelectedSubject> subject = model_.selectedSubject();
        name_->setText(subject ? qs(subject->isWholeGroup ? subject->group.name : subject->process.name)
                               : QString());
    }

    AppModel& model_;
    TextLabel* name_;
};

} // namespace

// Returns a reference to one shared function object, so assigning to it changes the builder for
// panels made from then on. A panel already in a slot stays as it is.
AppsScreen::PanelBuilder& AppsScreen::panelBuilder()
{
    static PanelBuilder builder = [](AppModel& model) -> QWidget* { return new PlaceholderPanel(model); };
    return builder;
}

AppsScreen::AppsScreen(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    pane_ = new Pane(QString());
    row->addWidget(pane_, 1);

    // The picker's values are QVariants, so modes travel as ints. The cast here, the one in the
    // callback and the one in refreshMode() must agree, or the picker would not find its segment.
    picker_ = new SegmentedPicker({{QVariant::fromValue(static_cast<int>(AppsMode::apps)), QObject::tr("Apps")},
                                   {QVariant::fromValue(static_cast<int>(AppsMode::allProcesses)),
                                    QObject::tr("All Processes")}},
                                  QVariant::fromValue(static_cast<int>(model_.appsMode())));
    picker_->setOnSelect([this](const QVariant& value) {
        const auto mode = static_cast<AppsMode>(value.toInt());
        model_.setAppsMode(mode);
        // The process list explains in technical terms, the apps list in plain English.
        model_.setCardTab(mode == AppsMode::allProcesses ? CardTab::technical : CardTab::plain);
    });
    pane_->tools()->setSpacing(10);
    pane_->tools()->addWidget(picker_, 0, Qt::AlignVCenter);
    search_ = new SearchField(qs(model_.search()));
    search_->setOnChange([this](const QString& text) { model_.setSearch(text.toStdString()); });
    pane_->tools()->addWidget(search_, 0, Qt::AlignVCenter);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    listArea_ = new QWidget;
    auto* listLayout = new QVBoxLayout(listArea_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(listArea_, 1);
    statusBar_ = new StatusBar(model_);
    column->addWidget(statusBar_);
    // An empty alignment lets the content fill the space it is given; with an alignment set, Qt
    // would keep it at its preferred size on that side.
    pane_->content()->setAlignment(Qt::Alignment());
    pane_->content()->addWidget(body, 1);

    slot_ = new SidePanelSlot;
    row->addWidget(slot_);

    connect(&model_, &AppModel::appsModeChanged, this, [this] { refreshMode(); });
    connect(&model_, &AppModel::snapshotChanged, this, [this] { refreshTexts(); });
    // The data's arrival is one of two moments when a waiting selection is applied; showEvent() is
    // the other.
    connect(&model_, &AppModel::hasDataChanged, this, [this] {
        refreshTexts();
        model_.applyPendingSelection();
    });
    // Brings a search set outside the field into it.
    connect(&model_, &AppModel::searchChanged, this, [this] { search_->setText(qs(model_.search())); });
    connect(&model_, &AppModel::selectionChanged, this, [this] { refreshSelection(true); });

    // The activity words count network traffic too: per-process rates while the list exists (the sampler
    // measures them only while the window shows).
    if (UpdateSource* sampler = model_.sampler())
        sampler->setNetworkDetail(true);
    // Has to come after all widgets exist: refreshMode() uses the picker and the list area and
    // creates the first list, and refreshSelection() uses the search field, the status bar and the
    // slot. A selection present at the start appears without animation.
    refreshMode();
    refreshSelection(false);
}

// Undoes the constructor's request, so the per-process measuring does not outlast the list. The
// model may have no sampler, so it is asked for again and tested.
AppsScreen::~AppsScreen()
{
    if (UpdateSource* sampler = model_.sampler())
        sampler->setNetworkDetail(false);
}

void AppsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_.applyPendingSelection();
}

// The process count is signed and is held at zero before the cast: -1 as a std::size_t would
// become an enormous number.
void AppsScreen::refreshTexts()
{
    const Snapshot& snapshot = model_.snapshot();
    pane_->setTitle(qs(AppsScreenTexts::title(model_.appsMode())));
    pane_->setSubtitle(qs(AppsScreenTexts::subtitle(model_.hasData(), model_.appsMode(), static_cast<std::size_t>(std::max(snapshot.processCount, 0)),
                                                    snapshot.apps.size())));
}

void AppsScreen::refreshMode()
{
    picker_->setSelection(QVariant::fromValue(static_cast<int>(model_.appsMode())));
    refreshTexts();
    rebuildList();
}

// Creates the table for the model's current mode, including the first one, when there is no old
// list to retire.
void AppsScreen::rebuildList()
{
    // Later, not now: the rest row's click that switches the mode runs inside the old table.
    if (list_ != nullptr) {
        // deleteLater() leaves the old table alive until control is back in the event loop. Hiding
        // it at once takes it out of the layout's reckoning, so the two tables do not share the
        // area in the meantime.
        list_->hide();
        list_->deleteLater();
    }
    if (model_.appsMode() == AppsMode::allProcesses)
        list_ = new ProcessesTableView(model_);
    else
        list_ = new AppsTableView(model_);
    // The table is made without a parent; adding it to the layout gives it to the list area, which
    // then owns it.
    listArea_->layout()->addWidget(list_);
}

void AppsScreen::refreshSelection(bool animated)
{
    const bool selected = model_.selection().has_value();
    // The panel takes the search field's and the status bar's room; a search typed earlier keeps filtering.
    search_->setVisible(!selected);
    statusBar_->setVisible(!selected);
    // A panel already in the slot is kept when the selection moves from one row to another, since
    // it follows the model itself. If the builder returns null the slot stays empty, and the next
    // selection change tries again.
    if (selected && slot_->panel() == nullptr) {
        if (QWidget* panel = panelBuilder()(model_))
            slot_->present(panel, animated);
    } else if (!selected) {
        slot_->dismiss(animated);
    }
}

} // namespace quorvel
