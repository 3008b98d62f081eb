/*
 * Builds the startup items screen from one list, items_, and rebuilds the body whenever that list,
 * the search text or the Show All choice changes. load() reads the list, and its result handler
 * stores it and calls refresh(), which updates header, subtitle and body together. Searching and
 * Show All replace the body alone. Switching and removing go through a confirmation, then a
 * service call, then load() again, so rows change through a new read and not by editing items_.
 * Click handlers keep copies of their items, because a reread replaces the list.
 */
#include "QuorvelApp/Screens/Startup/StartupScreen.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/ClearScrollArea.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/MenuPalette.hpp"
#include "QuorvelApp/Design/SearchField.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelApp/Screens/Startup/StartupScreenContent.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <filesystem>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The margins are cleared because a new Qt layout otherwise takes its margins from the style.
QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A row's name over its second line.
QWidget* twoLines(const std::string& name, const std::string& second, bool middleElide)
{
    auto* lines = new QWidget;
    QVBoxLayout* layout = column(lines, 1);
    layout->addWidget(new TextLabel(q(name), Fonts::body13, Theme::label));
    auto* detail = new TextLabel(q(second), Fonts::caption12, Theme::label3);
    // Eliding in the middle keeps both the start and the end of the text readable, which suits a
    // path.
    if (middleElide)
        detail->setElideMode(Qt::ElideMiddle);
    layout->addWidget(detail);
    lines->setMinimumWidth(0);
    // With the Ignored policy the text's own length doesn't count towards the layout's width, so a
    // long name or path can't push the row's icon and buttons apart.
    lines->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return lines;
}

// A section row whose right-click menu reveals the item's file and the program it starts.
class StartupRow : public GroupRow {
public:
    StartupRow(bool isFirst, AppModel& model, StartupItem item)
        : GroupRow(isFirst, 52), model_(model), item_(std::move(item))
    {
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The menu runs its own loop, in which a new read may replace this row: nothing of it is used after.
        AppModel& model = model_;
        const StartupItem item = item_;
        QMenu menu;
        menu.setPalette(menuPalette(appearanceOf(this)));
        QAction* file = menu.addAction(q(quorvel::tr("Show in Finder")));
        QAction* program = item.programPath ? menu.addAction(q(quorvel::tr("Show What It Starts"))) : nullptr;
        // A dismissed menu returns null, and program is null as well when the item has no program
        // path. The null test below keeps those two from matching, which would read an empty
        // programPath.
        QAction* chosen = menu.exec(event->globalPos());
        if (chosen == file)
            model.reveal(item.plistPath);
        else if (chosen != nullptr && chosen == program)
            model.reveal(*item.programPath);
    }

private:
    AppModel& model_;
    StartupItem item_;
};

// The pointer is borrowed from the model. Callers pass it straight on for one lookup and don't
// keep it.
const ProcessGuide* guideOf(const AppModel& model)
{
    return model.guide().get();
}

} // namespace

// body_ starts without a layout, since its slot doesn't exist until the content column is built;
// it must be assigned before the first refresh(). load_ takes its runner and executor from the
// model.
StartupScreen::StartupScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), body_(nullptr), load_(loadRunner(model), loadExecutor(model))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pane_ = new Pane(q(quorvel::tr("Startup Items")));
    outer->addWidget(pane_);
    search_ = new SearchField(QString());
    // The search field sits in the pane's tools, outside the body, so rebuilding the body leaves
    // the field and its typing in place. Header and subtitle are untouched because they describe
    // the whole list, not the matches.
    search_->setOnChange([this](const QString& text) {
        searchText_ = text.toStdString();
        body_.scheduleRefresh(this, [this] { body_.replace(buildBody()); });
    });
    pane_->tools()->addWidget(search_);

    auto* content = new QWidget;
    QVBoxLayout* stack = column(content, 22);
    stack->setContentsMargins(24, 6, 28, 24);
    header_ = new PartHeader(startupScreen::header(items_, loaded_));
    stack->addWidget(header_);
    auto* slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(slot);
    body_ = SectionBody(slot);
    stack->addStretch(1);

    auto* scroll = clearScrollArea(content);
    pane_->content()->addWidget(scroll, 1);

    // refresh() comes first so the screen has its not-yet-loaded texts before the read is started.
    refresh();
    load();
}

void StartupScreen::load()
{
    // Every read is a new one (after a change the files differ); a newer read drops an older one's result.
    auto read = model_.services().readStartupItems;
    // The reader is captured by copy, so the background job doesn't touch the model or this
    // widget. With no reader set, the result is an empty list that still counts as loaded.
    load_.restart(
        "startup",
        [read] { return read ? read() : std::vector<StartupItem>{}; },
        [this](std::vector<StartupItem> items) {
            items_ = std::move(items);
            loaded_ = true;
            // The count covers the full list, whatever the search text is.
            model_.setStartupCount(static_cast<int>(items_.size()));
            refresh();
        });
}

// Header, subtitle and body must be updated together after items_ or loaded_ changes, or their
// counts and texts would disagree.
void StartupScreen::refresh()
{
    header_->setContent(startupScreen::header(items_, loaded_));
    pane_->setSubtitle(q(startupScreen::subtitle(items_, loaded_)));
    body_.replace(buildBody());
}

// Returns a new widget tree on each call, for body_ to put in place of the old one. The search is
// applied first and all the sections are drawn from its result, so it narrows leftovers and both
// columns alike.
QWidget* StartupScreen::buildBody()
{
    auto* body = new QWidget;
    QVBoxLayout* stack = column(body, 22);
    const std::vector<StartupItem> shown = startupScreen::shown(items_, searchText_);
    const std::vector<StartupItem> leftovers = startupScreen::leftovers(shown);
    if (!leftovers.empty())
        stack->addWidget(buildLeftovers(leftovers));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    columns->addWidget(buildSection(quorvel::tr("Starts for you"),
                                    quorvel::tr("Background helpers in your own account. You can switch these off."),
                                    startupScreen::yours(shown), std::nullopt),
                       1, Qt::AlignTop);
    // This column is cut to everyUserLimit rows until Show All is pressed; the user's own column
    // has no limit. The choice is a member, so it outlasts rereads and searches for as long as the
    // screen exists.
    columns->addWidget(
        buildSection(quorvel::tr("Starts for every user"),
                     quorvel::tr("Installed for the whole Mac. Changing these needs an administrator."),
                     startupScreen::system(shown),
                     showAllBackground_ ? std::nullopt : std::optional<std::size_t>(startupScreen::everyUserLimit)),
        1, Qt::AlignTop);
    stack->addLayout(columns);
    if (QWidget* login = buildLoginItems())
        stack->addWidget(login);
    return body;
}

// Expects a list that isn't empty; buildBody() leaves the block out otherwise. The title counts
// all the leftovers given, while the button counts only the removable ones, so its number can be
// lower. With none removable there is no button.
QWidget* StartupScreen::buildLeftovers(const std::vector<StartupItem>& leftovers)
{
    auto* block = new QWidget;
    QVBoxLayout* layout = column(block, 10);
    QWidget* trailing = nullptr;
    const std::vector<StartupItem> removable = startupScreen::removableLeftovers(leftovers);
    if (!removable.empty()) {
        auto* removeAll = new CapsuleButton(q(trf("Remove All %lld", removable.size())),
                                            {CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::regular});
        // The list is copied into the handler and stays the one counted on the button, even if
        // items_ is replaced meanwhile.
        connect(removeAll, &QAbstractButton::clicked, this, [this, removable] { remove(removable); });
        trailing = removeAll;
    }
    layout->addWidget(new SectionHeader(q(startupScreen::leftoverTitle(leftovers.size())), std::nullopt, trailing));
    auto* list = new GroupList;
    for (std::size_t i = 0; i < leftovers.size(); ++i)
        list->addRow(buildLeftoverRow(leftovers[i], i == 0));
    layout->addWidget(list);
    return block;
}

QWidget* StartupScreen::buildLeftoverRow(const StartupItem& item, bool isFirst)
{
    auto* row = new GroupRow(isFirst, 52);
    QHBoxLayout* items = row->content();
    items->addWidget(new AppIcon(std::nullopt, false, 26));
    items->addWidget(twoLines(startupScreen::name(item, guideOf(model_)),
                              startupScreen::leftoverReason(item, model_.services().home), true),
                     1);
    items->addSpacing(8);
    const CapsuleButtonStyle style{CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::regular};
    // Items that can't be changed from here get a way to their file in place of a Remove button.
    if (item.canChange()) {
        auto* remove = new CapsuleButton(q(quorvel::tr("Remove")), style);
        // The "this->" is needed: the local button is also called remove and hides the method. The
        // item is captured by copy, although the parameter is a reference.
        connect(remove, &QAbstractButton::clicked, this, [this, item] { this->remove({item}); });
        items->addWidget(remove);
    } else {
        auto* show = new CapsuleButton(q(quorvel::tr("Show in Finder")), style);
        show->setToolTip(q(quorvel::tr("This one is installed for every user, so removing it needs an administrator. "
                                       "Move it to the Trash in Finder.")));
        const std::string path = item.plistPath;
        connect(show, &QAbstractButton::clicked, this, [this, path] { model_.reveal(path); });
        items->addWidget(show);
    }
    return row;
}

// An absent limit asks for all rows. With no items the section still appears, holding one row of
// text that depends on whether the list has been read.
QWidget* StartupScreen::buildSection(const std::string& title, const std::string& caption,
                                     const std::vector<StartupItem>& items, std::optional<std::size_t> limit)
{
    auto* block = new QWidget;
    QVBoxLayout* layout = column(block, 10);
    layout->addWidget(new SectionHeader(q(title), q(caption)));
    auto* list = new GroupList;
    if (items.empty()) {
        auto* row = new GroupRow(true, 52);
        row->content()->addWidget(new TextLabel(q(startupScreen::emptySectionText(loaded_)), Fonts::body13, Theme::label3));
        row->content()->addStretch(1);
        list->addRow(row);
    }
    // rows.rows is used as an index bound below, so it must not exceed items.size(). rows.more is
    // the number held back, and above zero it adds the closing row with Show All.
    const startupScreen::SectionRows rows = startupScreen::sectionRows(items.size(), limit);
    for (std::size_t i = 0; i < rows.rows; ++i)
        list->addRow(buildRow(items[i], i == 0));
    if (rows.more > 0) {
        // Drawn like a row after the first: a hairline from 52 points, 42 high.
        auto* more = new GroupRow(false, 52);
        more->setFixedHeight(42);
        more->content()->setContentsMargins(16, 0, 16, 0);
        more->content()->addWidget(new TextLabel(q(trf("%lld more", rows.more)), Fonts::body13, Theme::label3));
        more->content()->addStretch(1);
        auto* showAll = new LinkButton(q(quorvel::tr("Show All")), 12);
        connect(showAll, &QAbstractButton::clicked, this, [this] {
            showAllBackground_ = true;
            // The clicked button is part of the body being replaced, so the rebuild is handed to
            // scheduleRefresh and not run directly inside the button's own signal.
            body_.scheduleRefresh(this, [this] { body_.replace(buildBody()); });
        });
        more->content()->addWidget(showAll);
        list->addRow(more);
    }
    layout->addWidget(list);
    return block;
}

QWidget* StartupScreen::buildRow(const StartupItem& item, bool isFirst)
{
    auto* row = new StartupRow(isFirst, model_, item);
    QHBoxLayout* items = row->content();
    items->addWidget(new AppIcon(item.appPath, false, 26));
    const std::string name = startupScreen::name(item, guideOf(model_));
    items->addWidget(twoLines(name, startupScreen::what(item, guideOf(model_)), false), 1);
    items->addSpacing(8);
    if (item.canChange()) {
        // The accessible text names the item, since the switch itself carries no visible label.
        auto* toggle = new ToggleSwitch(Theme::blue, q(trf("%@ starts with your Mac", name)));
        toggle->setChecked(!item.isDisabled);
        connect(toggle, &QAbstractButton::clicked, this, [this, item, toggle] {
            // The switch shows what the system says: it goes back at once and moves only after a reread.
            toggle->setChecked(!item.isDisabled);
            // The state asked for is the opposite of the one last read, and isDisabled is just
            // that. For a disabled item the click turns the switch on, the line above turns it off
            // again, and this call asks to enable.
            setEnabled(item.isDisabled, item);
        });
        items->addWidget(toggle);
    } else {
        items->addWidget(new StatusWord(q(item.isDisabled ? quorvel::tr("Off") : quorvel::tr("On")), Tone::mute, 12));
    }
    return row;
}

QWidget* StartupScreen::buildLoginItems()
{
    // Only where the desktop has a settings page to open: a button that opens nothing is left out.
    const std::optional<std::vector<std::string>>& command = model_.services().autostartSettings;
    // Both are tested here because the click handler uses the workspace without a further check.
    // buildBody() adds nothing when this returns null.
    if (!command || !model_.services().workspace)
        return nullptr;
    auto* card = new Card(QMargins(16, 12, 16, 12));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new SymbolView("person.crop.circle.badge.checkmark", 15, FontWeight::regular, Theme::label3,
                                  QSizeF(26, 26)));
    auto* lines = new QWidget;
    QVBoxLayout* text = column(lines, 1);
    text->addWidget(new TextLabel(q(quorvel::tr("Apps that open when you log in")), Fonts::body13, Theme::label));
    text->addWidget(wrappedText(
        q(quorvel::tr("macOS keeps that list to itself, so Quorvel can't show it here. System Settings can.")),
        Fonts::caption12, Theme::label3));
    row->addWidget(lines, 1);
    auto* open = new CapsuleButton(q(quorvel::tr("Open Login Items")),
                                   {CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::regular});
    Workspace* workspace = model_.services().workspace;
    // The arguments are copied because command refers to the model's own setting, and the handler
    // runs later.
    const std::vector<std::string> arguments = *command;
    connect(open, &QAbstractButton::clicked, this, [workspace, arguments] { workspace->launch(arguments); });
    row->addWidget(open);
    card->content()->addLayout(row);
    return card;
}

// The change itself happens in the callback given to confirm, which holds its own copy of the item
// because the caller's reference may be gone by then.
void StartupScreen::setEnabled(bool enable, const StartupItem& item)
{
    const Dialog question = startupScreen::switchQuestion(enable, startupScreen::name(item, guideOf(model_)));
    model_.confirm(question.title, question.text, question.button, false, [this, enable, item] {
        const auto& change = model_.services().setStartupItemEnabled;
        // A missing service counts as a refusal. On refusal the toast is all that happens: nothing
        // is reread, and the switch already shows the old state. On success the reread builds a
        // new row with the new state.
        if (!change || !change(enable, item)) {
            model_.showToast(startupScreen::switchRefused());
            return;
        }
        load();
    });
}

void StartupScreen::remove(const std::vector<StartupItem>& items)
{
    // With nothing to remove, no question is asked.
    if (items.empty())
        return;
    const Dialog question = startupScreen::removeQuestion(items, guideOf(model_));
    model_.confirm(question.title, question.text, question.button, false, [this, items] {
        const auto& trash = model_.services().trashStartupItem;
        bool allMoved = true;
        for (const StartupItem& item : items)
            allMoved = (trash && trash(item)) && allMoved;
        model_.showToast(startupScreen::removeResult(allMoved));
        // The list is reread even when some moves failed, since others may have succeeded.
        load();
    });
}

} // namespace quorvel
