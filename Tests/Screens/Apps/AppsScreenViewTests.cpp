// The Apps screen's tables offscreen on a large machine: arrow keys move the selection without the list
// scrolling by itself, a publish keeps the scroll position, clicks select and unselect, the rest row opens
// the process list, Ctrl+F focuses the search, and the status bar follows the snapshot.

#include "QuorvelApp/Design/SearchField.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Apps/AppsScreen.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableDelegate.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableView.hpp"
#include "QuorvelApp/Screens/Apps/ProcessesTableView.hpp"
#include "QuorvelApp/Screens/Apps/StatusBar.hpp"
#include "QuorvelApp/Screens/Apps/TableHeader.hpp"
#include "QuorvelApp/Screens/Apps/TableListView.hpp"
#include "QuorvelApp/Screens/Apps/TableMenuActions.hpp"
#include "QuorvelApp/Screens/Apps/TableRowPainter.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "Screens/Apps/TableFixtures.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace quorvel {
namespace {

// 3,000 processes in 100 groups, the busiest first, the first group with 40 processes.
AppModel::PublishedState bigMachine(double cpuBump = 0)
{
    AppModel::PublishedState state;
    state.hasData = true;
    state.screen = Screen::apps;
    std::int32_t pid = 1000;
    for (int g = 0; g < 100; ++g) {
        // The sizes add up to the process count set below: 40 + 98 × 30 + 20 = 3000. Changing one
        // means changing the other.
        const int count = g == 0 ? 40 : (g == 99 ? 20 : 30);
        // CPU falls from 100 for the first group to 1 for the last, and cpuBump raises each group
        // equally, so the order stays the same. The starting pid moves on by the group's size:
        // 1000, then 1040, then 1070.
        AppGroup row = testing::group("app:" + std::to_string(g), "App " + std::to_string(g), count, 100 - g + cpuBump, pid);
        pid += count;
        state.snapshot.apps.push_back(std::move(row));
    }
    state.snapshot.processCount = 3000;
    return state;
}

class AppsScreenView : public ::testing::Test {
protected:
    AppsScreenView() : fixture(json::Value::object(), folder.path())
    {
        // The state is published before the screen is built, so the screen starts with rows. The
        // window is then made active and events are run, because keyboard focus needs an active
        // window.
        fixture.model().loadPublishedState(bigMachine());
        screen = std::make_unique<AppsScreen>(fixture.model());
        screen->resize(1040, 760);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QCoreApplication::processEvents();
    }
    AppModel& model() { return fixture.model(); }
    // Null while the screen shows the process list instead. The list is replaced when the mode
    // changes, so the pointer is fetched anew on each call.
    AppsTableView* table() { return dynamic_cast<AppsTableView*>(screen->list()); }

    testing::TemporaryFolder folder;
    AppModelFixture fixture;
    std::unique_ptr<AppsScreen> screen;
};

TEST_F(AppsScreenView, ArrowKeysMoveTheSelectionWithoutScrollingTheList)
{
    ASSERT_NE(table(), nullptr);
    TableListView* list = table()->list();
    model().setExpanded({"app:0", "app:1"});
    list->setFocus();
    // Rows are 38 pixels high. Fifteen presses more than fit take the selection well past the
    // bottom edge: in a viewport of 570 pixels, 15 rows fit and 30 presses follow.
    const int visibleRows = list->viewport()->height() / 38;
    for (int i = 0; i < visibleRows + 15; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(model().selection().has_value());
    EXPECT_EQ(list->verticalScrollBar()->value(), 0) << "the selection left the visible rows; the list stayed";
    // Proves that the list could have scrolled; in a list that fits its viewport, a value of 0
    // would mean nothing.
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(list, Qt::Key_Left);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

TEST_F(AppsScreenView, APublishKeepsTheScrollAndOnlyNewIdentitiesResetTheRows)
{
    TableListView* list = table()->list();
    int resets = 0;
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    list->verticalScrollBar()->setValue(600);
    // The bump changes the numbers but neither the groups nor their order, so the rows are updated
    // in place. Dropping the last group afterwards changes the set of rows and costs exactly one
    // reset, and even then the scroll stays at 600.
    model().loadPublishedState(bigMachine(0.5));
    EXPECT_EQ(resets, 0) << "the same rows with new numbers";
    EXPECT_EQ(list->verticalScrollBar()->value(), 600);
    AppModel::PublishedState fewer = bigMachine();
    fewer.snapshot.apps.pop_back();
    model().loadPublishedState(fewer);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(list->verticalScrollBar()->value(), 600);
}

TEST_F(AppsScreenView, ClicksSelectAndUnselectAndTheChevronExpands)
{
    TableListView* list = table()->list();
    // Row 1 is the group "app:1". Its rectangle is taken once and serves all three clicks.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(model().selection(), Selection::group("app:1"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_FALSE(model().selection().has_value()) << "a click on the selected row clears it";
    // Lands on the chevron: 15 pixels in from the left edge and 19 down, half of the 38-pixel row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(15, 19));
    EXPECT_EQ(model().expanded(), (std::set<std::string>{"app:1"}));
    EXPECT_FALSE(model().selection().has_value()) << "the chevron does not select";
}

TEST_F(AppsScreenView, TheRestRowOpensEveryProcess)
{
    // The search leaves one group, since "App 10" and the like don't contain "App 0". Expanded, it
    // gives six rows: the group, four processes and the rest row at index 5.
    model().setSearch("App 0");
    model().setExpanded({"app:0"});
    TableListView* list = table()->list();
    ASSERT_EQ(list->model()->rowCount(), 6);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(5, 0)).center());
    EXPECT_EQ(model().appsMode(), AppsMode::allProcesses);
    EXPECT_EQ(model().cardTab(), CardTab::technical);
    // The search has to be cleared as well, or the process list would be filtered and not hold all
    // 3000 entries.
    EXPECT_EQ(model().search(), "");
    // Carries out the deletions left by the mode change before the new list is fetched. The cast
    // then proves that the screen now holds the process table.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* processes = dynamic_cast<ProcessesTableView*>(screen->list());
    ASSERT_NE(processes, nullptr);
    EXPECT_EQ(processes->entries().size(), 3000u);
}

TEST_F(AppsScreenView, AnEmptySearchResultSaysWhatWasTyped)
{
    // The spaces around the word are part of the check: the message quotes the search exactly as
    // typed, untrimmed.
    model().setSearch(" zzz ");
    EXPECT_EQ(table()->list()->emptyText(), QString::fromUtf8("No app or process matches \u201C zzz \u201D."));
}

TEST_F(AppsScreenView, CtrlFFocusesTheSearchOnlyWhileItIsShown)
{
    SearchField* search = screen->searchField();
    // Focus starts on the list, so finding it in the search field afterwards can only come from
    // the shortcut. The same step is repeated below, where the shortcut must do nothing.
    table()->list()->setFocus();
    QTest::keyClick(screen.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->field()->hasFocus());
    QTest::keyClicks(search->field(), "a");
    EXPECT_EQ(model().search(), "a");
    EXPECT_TRUE(search->clearButton()->isVisible()) << "from the first character on";
    QTest::keyClick(search->field(), Qt::Key_Backspace);
    EXPECT_FALSE(search->clearButton()->isVisible());

    model().setSelection(Selection::group("app:3"));
    table()->list()->setFocus();
    QTest::keyClick(screen.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(search->field()->hasFocus()) << "the field and its shortcut are gone while something is selected";
}

TEST_F(AppsScreenView, TheHeaderSortsAndTheTableNarrowsBesideThePanel)
{
    TableHeader* header = table()->header();
    ASSERT_EQ(header->cells().size(), 6u);
    // The first click on the name column sorts upwards, and the arrow appears on that cell while
    // the cell at index 2 has none.
    header->cells()[0]->click();
    EXPECT_EQ(model().sortColumn(), SortColumn::name);
    EXPECT_TRUE(model().sortAscending());
    EXPECT_EQ(header->cells()[0]->arrow(), "chevron.up");
    EXPECT_EQ(header->cells()[2]->arrow(), "");
    model().setSelection(Selection::group("app:3"));
    EXPECT_TRUE(table()->compact());
    // Selecting a group opens the panel and leaves the table less room, so the six cells drop to
    // three, or to four when the safe column is shown.
    EXPECT_EQ(header->cells().size(), table()->showsSafe() ? 4u : 3u);
}

TEST_F(AppsScreenView, TheStatusBarFollowsTheSnapshot)
{
    auto* bar = dynamic_cast<StatusBar*>(screen->statusBar());
    ASSERT_NE(bar, nullptr);
    // The first state carries no system watts, so the label says that the figure covers apps only
    // and the note has a tooltip to explain. Watts and full completeness together change the
    // label, and the tooltip goes away.
    EXPECT_EQ(bar->label(2)->text(), "Energy, apps only");
    EXPECT_FALSE(bar->trustNote()->toolTip().isEmpty());
    AppModel::PublishedState state = bigMachine();
    state.snapshot.system.heat.systemWatts = 20;
    state.snapshot.completeness = Completeness::full;
    model().loadPublishedState(state);
    EXPECT_EQ(bar->label(2)->text(), "Energy");
    EXPECT_EQ(bar->value(2)->text(), "20.0 W");
    EXPECT_TRUE(bar->trustNote()->toolTip().isEmpty());
}

// Whether the row at `index` of `list` is drawn on the selection blue.
bool drawnSelected(TableListView* list, int index)
{
    // Draws the viewport into an image and samples one pixel of the row, 4 pixels from its left
    // edge at mid-height. The colour must match exactly, and the row has to be scrolled into view
    // for the pixel to belong to it.
    const QImage image = list->viewport()->grab().toImage();
    const QRect row = list->visualRect(list->model()->index(index, 0));
    return image.pixelColor(row.left() + 4, row.center().y()) == QColor(0, 122, 255);
}

TEST_F(AppsScreenView, TheSelectedRowIsDrawnOnTheSelectionColourInBothLists)
{
    model().setSelection(Selection::group("app:0"));
    EXPECT_TRUE(drawnSelected(table()->list(), 0));
    EXPECT_FALSE(drawnSelected(table()->list(), 1));
    // The key is copied out before the mode changes, so the same process can be found again in the
    // other list.
    const ProcessKey key = model().snapshot().apps[0].processes[0].id();
    model().setSelection(Selection::process(key));
    model().setAppsMode(AppsMode::allProcesses);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* processes = dynamic_cast<ProcessesTableView*>(screen->list());
    ASSERT_NE(processes, nullptr);
    // The process list has its own order, so the row is searched for by key. It stays -1 when the
    // key is missing, which stops the test before a wrong row is sampled.
    int at = -1;
    for (std::size_t i = 0; i < processes->entries().size(); ++i)
        if (processes->entries()[i].key() == key)
            at = static_cast<int>(i);
    ASSERT_GE(at, 0);
    // The process may lie below the visible rows, and only what is in the viewport is drawn into
    // the image.
    processes->list()->scrollTo(processes->list()->model()->index(at, 0));
    EXPECT_TRUE(drawnSelected(processes->list(), at));
}

// A name made of a few letters and tag characters (which draw nothing) is drawn escaped, so it is far wider
// than the raw name: it must still be cut with an ellipsis at its column's width, measured on the escaped
// text, rather than clipped mid-glyph at the raw name's width.
TEST_F(AppsScreenView, AnEscapedNameIsElidedAtItsColumnsWidth)
{
    // Two letters and 26 tag characters. Each tag character is written out as ten characters, such
    // as \U000e0061, so the drawn text is 2 + 26 × 10 = 262 characters long while the raw name is
    // about as wide as "ok".
    std::string name = "ok";
    for (char32_t tag = 0xE0061; tag <= 0xE007A; ++tag) // "a" to "z" as tag characters
        name += QString::fromUcs4(&tag, 1).toStdString();
    AppModel::PublishedState state = bigMachine();
    state.snapshot.apps[0].name = name;
    model().loadPublishedState(state);
    TableListView* list = table()->list();
    auto* delegate = dynamic_cast<AppsTableDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Found by its sort key rather than by position, so the test holds if the columns are
    // reordered.
    const auto app = std::find_if(delegate->columns().begin(), delegate->columns().end(),
                                  [](const TableColumn& c) { return c.sort == SortColumn::name; });
    ASSERT_NE(app, delegate->columns().end());

    QCoreApplication::processEvents();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(row.isValid());
    const QImage image = list->viewport()->grab().toImage();
    const double scale = image.devicePixelRatio();
    // The rightmost dark pixel of the name. The scan goes 20 pixels past the column's right edge,
    // so text that spills over is caught, and positions are multiplied by the scale because the
    // image is in device pixels. If nothing is dark it stays -1 and the first expectation fails.
    int inkRight = -1;
    for (int y = row.top() + 6; y < row.bottom() - 6; ++y)
        for (int x = static_cast<int>(app->x) + 60; x < static_cast<int>(app->right()) + 20; ++x)
            if (image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale)).lightness() < 140)
                inkRight = std::max(inkRight, x);
    // Two bounds together: the text reaches into the last 80 pixels of the column, so it wasn't
    // cut too early, and it doesn't pass the right edge.
    EXPECT_GT(inkRight, app->right() - 80) << "the escaped name was cut at the raw name's width";
    EXPECT_LE(inkRight, app->right());

    // The same rule checked without drawing: the escaped text starts as expected, ends in an
    // ellipsis and, measured in the same font, fits in 150.
    const QString fitted = TableRowPainter::fittedText(QString::fromStdString(name), makeFont(Fonts::body13), 150);
    EXPECT_TRUE(fitted.startsWith("ok\\U000e0061")) << fitted.toStdString();
    EXPECT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
    EXPECT_LE(QFontMetricsF(makeFont(Fonts::body13)).horizontalAdvance(fitted), 150);
}

// What assistive technologies are told about a list row: its cells as one sentence, whether it reads as a button that can be
// pressed, and whether it is selected.
struct RowReading {
    QString name;
    QAccessible::Role role;
    bool selected;
    // True only when the row offers the press action, whatever its role says.
    bool pressable;
    QString description;
};

RowReading readRow(TableListView* list, int row)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* element = table != nullptr ? table->child(row) : nullptr;
    // A list or row without an accessible element gives an empty reading, so the caller's
    // expectations fail instead of the test crashing.
    if (element == nullptr)
        return {};
    QAccessibleActionInterface* actions = element->actionInterface();
    // The selected state is a bit field, so it needs the explicit cast to bool inside the braces.
    return {element->text(QAccessible::Name), element->role(), bool(element->state().selected),
            actions != nullptr && actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
            element->text(QAccessible::Description)};
}

void pressRow(TableListView* list, int row)
{
    // ASSERT_NE returns from the function it stands in, which therefore has to return void. A
    // failure here ends this helper but not the test that called it.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(list)->child(row);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->actionInterface(), nullptr);
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

TEST_F(AppsScreenView, AppRowsReadAsButtonsThatCarryTheirSelection)
{
    model().setSearch("App 0");
    model().setExpanded({"app:0"});
    TableListView* list = table()->list();
    QAccessibleInterface* accessibleList = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessibleList, nullptr);
    ASSERT_EQ(accessibleList->childCount(), 6) << "group, four processes, rest";

    RowReading group = readRow(list, 0);
    EXPECT_TRUE(group.name.startsWith(QStringLiteral("App 0, 40, "))) << group.name.toStdString();
    EXPECT_EQ(group.role, QAccessible::Button);
    EXPECT_TRUE(group.pressable);
    EXPECT_FALSE(group.selected);

    const RowReading rest = readRow(list, 5);
    EXPECT_NE(rest.role, QAccessible::Button);
    EXPECT_FALSE(rest.pressable) << "the rest row stays a plain element";
    // The group has 40 processes and four have rows of their own, which leaves 36 for the rest
    // row.
    EXPECT_TRUE(rest.name.startsWith(QStringLiteral("36 more helpers, The rest of App 0, "))) << rest.name.toStdString();
    EXPECT_EQ(rest.description, QStringLiteral("Show every process in All Processes"));

    pressRow(list, 0);
    EXPECT_EQ(model().selection(), Selection::group("app:0"));
    EXPECT_TRUE(readRow(list, 0).selected);
    EXPECT_FALSE(readRow(list, 1).selected);

    // A process row selected from elsewhere; then pressing the selected row clears it, as a click does.
    const ProcessSample& first = model().snapshot().apps[0].processes[0];
    model().setSelection(Selection::process(first.id()));
    const RowReading child = readRow(list, 1);
    EXPECT_TRUE(child.name.startsWith(QString::fromStdString(first.name + ", "))) << child.name.toStdString();
    EXPECT_EQ(child.role, QAccessible::Button);
    EXPECT_TRUE(child.selected);
    EXPECT_FALSE(readRow(list, 0).selected);
    pressRow(list, 1);
    EXPECT_FALSE(model().selection().has_value());
    EXPECT_FALSE(readRow(list, 1).selected);
}

TEST_F(AppsScreenView, AGroupsChevronIsAButtonThatExpandsAndCollapsesIt)
{
    model().setSearch("App 0");
    TableListView* list = table()->list();
    // The list's accessible children are its rows, and a group row has one child of its own, the
    // chevron. The chevron is therefore reached through the group, and its parent has to lead back
    // there.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(list)->child(0);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), 1);
    QAccessibleInterface* chevron = group->child(0);
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(chevron->role(), QAccessible::Button);
    EXPECT_EQ(chevron->text(QAccessible::Name), QStringLiteral("Expand App 0"));
    EXPECT_EQ(chevron->parent(), group);
    ASSERT_NE(chevron->actionInterface(), nullptr);

    chevron->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model().expanded(), std::set<std::string>{"app:0"});
    EXPECT_FALSE(model().selection().has_value()) << "the chevron expands; it does not select";
    // Expanding changes the rows, so the group is asked for again rather than read through the
    // earlier pointer. Row 1 is now a process row, which has no chevron.
    group = QAccessible::queryAccessibleInterface(list)->child(0);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->text(QAccessible::Name), QStringLiteral("Collapse App 0"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->child(1)->childCount(), 0) << "process rows have none";

    group->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(model().expanded().empty());
}

TEST_F(AppsScreenView, RightClickMenusTakeTheWindowsAppearance)
{
    const AppGroup row = model().snapshot().apps[0];
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        QWidget window;
        setAppearance(&window, appearance);
        // The menu is declared after the window and so is destroyed first. A parent widget deletes
        // its children, so the opposite order could free the menu twice. The appearance is set
        // before the menu is made, because the menu takes its colours from the window.
        std::unique_ptr<QMenu> menu(
            TableMenuActions::menu(model(), TableMenus::groupMenu(row), row, std::nullopt, &window));
        EXPECT_EQ(menu->palette().color(QPalette::Window), Theme::grouped.in(appearance)) << rawValue(appearance);
        EXPECT_EQ(menu->palette().color(QPalette::WindowText), Theme::label.in(appearance)) << rawValue(appearance);
    }
}

TEST_F(AppsScreenView, ProcessRowsReadAsButtonsThatCarryTheirSelection)
{
    model().setAppsMode(AppsMode::allProcesses);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* processes = dynamic_cast<ProcessesTableView*>(screen->list());
    ASSERT_NE(processes, nullptr);
    TableListView* list = processes->list();
    // All rows are reported, not just those that fit in the viewport.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->childCount(), 3000);

    // A copy of the entry, so its key is still at hand for comparison after the press. The row's
    // name starts with the process name and then its pid, each followed by a comma.
    const ProcessesTable::Entry third = processes->entries()[2];
    RowReading row = readRow(list, 2);
    EXPECT_TRUE(row.name.startsWith(QString::fromStdString(third.process->name + ", " +
                                                           std::to_string(third.process->pid) + ", ")))
        << row.name.toStdString();
    EXPECT_EQ(row.role, QAccessible::Button);
    EXPECT_TRUE(row.pressable);
    EXPECT_FALSE(row.selected);

    pressRow(list, 2);
    EXPECT_EQ(model().selection(), Selection::process(third.key()));
    EXPECT_TRUE(readRow(list, 2).selected);
    EXPECT_FALSE(readRow(list, 3).selected);
}

} // namespace
} // namespace quorvel
