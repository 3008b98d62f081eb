/*
 * Lays out one agent session as a table row and offers its actions in a context menu. The
 * constructor turns ready-made cell texts into labels and keeps a copy of the cells, the process
 * id and the callbacks for the menu. heading() uses the same column widths and insets as the rows,
 * so titles and values line up. menuItems() and choose() share one rule for which item comes
 * first, and contextMenuEvent() follows it too.
 */
#include "QuorvelApp/Screens/Agents/AgentSessionRow.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/ShownText.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Agents/AgentIcon.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A cell of fixed width holding `content` at its leading (or trailing) edge.
QWidget* cell(int width, QWidget* content, Qt::Alignment alignment = Qt::AlignLeft, int trailingInset = 0)
{
    auto* holder = new QWidget;
    holder->setFixedWidth(width);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, trailingInset, 0);
    layout->setSpacing(0);
    // For a trailing cell the stretch takes the slack and pushes the content to the right. A
    // leading cell gives its content the whole width instead.
    if (alignment & Qt::AlignRight)
        layout->addStretch(1);
    layout->addWidget(content, alignment & Qt::AlignRight ? 0 : 1, Qt::AlignVCenter);
    return holder;
}

// Digits of equal width keep the numbers in line from row to row and stop them from shifting as
// values change.
FontStyle digits()
{
    FontStyle font = Fonts::body13;
    font.tabularDigits = true;
    return font;
}

} // namespace

AgentSessionRow::AgentSessionRow(const AgentSession& session, const agentsScreen::Row& cells, Actions actions,
                                 QWidget* parent)
    : QWidget(parent), cells_(cells), openInPID_(session.openedInPID), actions_(std::move(actions))
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* agent = new QWidget;
    auto* agentRow = new QHBoxLayout(agent);
    agentRow->setContentsMargins(agentInset, 0, 0, 0);
    agentRow->setSpacing(10);
    agentRow->addWidget(new AgentIcon(session.kind, 22), 0, Qt::AlignVCenter);
    agentRow->addWidget(new TextLabel(q(cells.agent), Fonts::body13, Theme::label), 0, Qt::AlignVCenter);
    if (cells.openCount)
        agentRow->addWidget(new TextLabel(q(*cells.openCount), Fonts::caption12, Theme::label3), 0,
                            Qt::AlignVCenter);
    agentRow->addStretch(1);
    // The agent column is the one without a fixed width. The others add up to 200 + 170 + 90 + 70
    // + 90 + 110 = 730, so a row 1000 wide leaves it 270.
    row->addWidget(agent, 1);

    auto* project = new TextLabel(shownText(q(cells.project)), Fonts::body13, Theme::label);
    // Cutting in the middle keeps both the start and the end of a long project name readable.
    project->setElideMode(Qt::ElideMiddle);
    row->addWidget(cell(projectWidth, project));
    row->addWidget(cell(stateWidth, new StatusWord(q(cells.state.text), cells.state.tone, 12)));
    row->addWidget(cell(startedWidth, new TextLabel(q(cells.started), digits(), Theme::label2)));
    row->addWidget(cell(cpuWidth, new TextLabel(q(cells.cpu), digits(), Theme::label), Qt::AlignRight));
    row->addWidget(cell(memoryWidth, new TextLabel(q(cells.memory), digits(), Theme::label), Qt::AlignRight));
    tokens_ = new TextLabel(q(cells.tokens), digits(), Theme::label);
    if (cells.tokensHelp)
        tokens_->setToolTip(q(*cells.tokensHelp));
    // The inset lies inside the fixed width: of 110, the label can use 100.
    row->addWidget(cell(tokensWidth, tokens_, Qt::AlignRight, tokensInset));

    // Read as one element.
    setAccessibleName(q(cells.agent + ", " + cells.project + ", " + cells.state.text + ", " + cells.started + ", " +
                        cells.cpu + ", " + cells.memory + ", " + cells.tokens));
}

// Returns a widget without a parent, which the caller has to place. A column added to the rows
// must be added here at the same position and width, or the titles drift off their values.
QWidget* AgentSessionRow::heading()
{
    auto* heading = new QWidget;
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titles = new QHBoxLayout;
    titles->setContentsMargins(0, 0, 0, 9);
    titles->setSpacing(0);
    const FontStyle font{11.5, FontWeight::medium};
    auto title = [&](const char* text) { return new TextLabel(q(quorvel::tr(text)), font, Theme::label3); };
    auto* agent = new QWidget;
    auto* agentRow = new QHBoxLayout(agent);
    agentRow->setContentsMargins(agentInset, 0, 0, 0);
    agentRow->addWidget(title("Agent"));
    agentRow->addStretch(1);
    titles->addWidget(agent, 1);
    titles->addWidget(cell(projectWidth, title("Project")));
    titles->addWidget(cell(stateWidth, title("State")));
    titles->addWidget(cell(startedWidth, title("Started")));
    titles->addWidget(cell(cpuWidth, title("CPU"), Qt::AlignRight));
    titles->addWidget(cell(memoryWidth, title("Memory"), Qt::AlignRight));
    titles->addWidget(cell(tokensWidth, title("Tokens today"), Qt::AlignRight, tokensInset));
    column->addLayout(titles);
    column->addWidget(new Hairline(Theme::separator));
    return heading;
}

// The first item needs both a label and a process id. If either is missing the list holds the
// project item alone, which then moves from index 1 to index 0.
QStringList AgentSessionRow::menuItems() const
{
    QStringList items;
    if (cells_.openIn && openInPID_)
        items << q(*cells_.openIn);
    items << q(quorvel::tr("Show Project in Finder"));
    return items;
}

void AgentSessionRow::choose(int index)
{
    // Must be the same condition as in menuItems(), since it decides what index 0 means: opening
    // the app when it holds, showing the project when it doesn't. Any other index shows the
    // project.
    const bool hasOpenIn = cells_.openIn && openInPID_;
    if (hasOpenIn && index == 0) {
        if (actions_.openIn)
            actions_.openIn(*openInPID_);
        // Returns even when no callback is set, so that choosing the first item never shows the
        // project instead.
        return;
    }
    if (actions_.showProject)
        actions_.showProject(cells_.folder);
}

void AgentSessionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the last of the row's 44 units, at y = 43, across the full width.
    painter.fillRect(QRectF(0, height - 1, width(), 1), Theme::separator2.in(appearanceOf(this)));
}

void AgentSessionRow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu runs its own loop, in which a refresh may replace this row: nothing of it is used after.
    const QStringList items = menuItems();
    // menuItems() gives one or two items, and two means that the opening item is there.
    const bool hasOpenIn = items.size() == 2;
    const std::optional<std::int32_t> pid = openInPID_;
    const std::string folder = cells_.folder;
    // The callbacks are copied as well, because the members go away with the row.
    Actions actions = actions_;
    // Has no parent on purpose: as a child of the row it would be deleted along with it while
    // exec() is still running.
    QMenu menu;
    for (const QString& item : items)
        menu.addAction(item);
    // Returns null when the menu is closed without a choice.
    QAction* chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    const int index = static_cast<int>(menu.actions().indexOf(chosen));
    // Repeats the decision of choose() on the copies; calling choose() here would use a row that
    // may no longer exist.
    if (hasOpenIn && index == 0) {
        if (actions.openIn && pid)
            actions.openIn(*pid);
    } else if (actions.showProject) {
        actions.showProject(folder);
    }
}

} // namespace quorvel
