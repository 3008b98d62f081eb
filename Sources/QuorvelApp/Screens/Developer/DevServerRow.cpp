/*
 * Builds one row of the servers table and the heading that sits above such rows. The constructor
 * and `heading` lay out the same columns in the same order from the same width constants, so a
 * column changed in one has to be changed in the other or titles and values drift apart. The row
 * keeps its own copies of the server and of the callbacks; the Stop button and the context menu
 * hand that server to the callbacks and do nothing else themselves. An empty callback is allowed
 * and makes its control do nothing.
 */
#include "QuorvelApp/Screens/Developer/DevServerRow.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Developer/DeveloperScreenContent.hpp"
#include "QuorvelCore/Format/Format.hpp"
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
QWidget* cell(int width, QWidget* content, Qt::Alignment alignment = Qt::AlignLeft)
{
    // The holder starts without a parent and belongs to the caller until it is added to a layout
    // that sits on a widget. The content becomes the holder's child here.
    auto* holder = new QWidget;
    holder->setFixedWidth(width);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch takes the spare width: before the content it pushes it to the trailing edge,
    // after it to the leading one. In a cell 80 wide, content 50 wide thus starts at 30 or at 0.
    if (alignment & Qt::AlignRight)
        layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    if (!(alignment & Qt::AlignRight))
        layout->addStretch(1);
    return holder;
}

} // namespace

// The status word and tone come from the caller, since the idle time behind them isn't part of the
// server. The port text is made once here and serves both the label and `portText`.
DevServerRow::DevServerRow(const DevServer& server, const QString& status, Tone tone, Actions actions,
                           QWidget* parent)
    : QWidget(parent), server_(server), actions_(std::move(actions)), status_(status),
      ports_(q(developerScreen::portText(server.ports)))
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Without spacing the columns after the project take exactly 180 + 146 + 174 + 80 + 76 = 656.
    // The project cell is the one with a stretch factor, so it gets all the remaining width: 244
    // in a row 900 wide.
    row->setSpacing(0);

    auto* project = new QWidget;
    auto* projectRow = new QHBoxLayout(project);
    projectRow->setContentsMargins(projectInset, 0, 0, 0);
    projectRow->setSpacing(10);
    projectRow->addWidget(new AppIcon(server.projectPath, false, 22), 0, Qt::AlignVCenter);
    projectRow->addWidget(new TextLabel(q(server.project), Fonts::body13, Theme::label), 0, Qt::AlignVCenter);
    projectRow->addWidget(new TextLabel(q(server.tool), Fonts::caption12, Theme::label3), 0, Qt::AlignVCenter);
    projectRow->addStretch(1);
    row->addWidget(project, 1);

    auto* openedIn = new QWidget;
    auto* openedRow = new QHBoxLayout(openedIn);
    openedRow->setContentsMargins(0, 0, 0, 0);
    openedRow->setSpacing(8);
    openedRow->addWidget(new AppIcon(server.openedInBundlePath, false, 18), 0, Qt::AlignVCenter);
    openedRow->addWidget(new TextLabel(q(server.openedIn), Fonts::body13, Theme::label), 1, Qt::AlignVCenter);
    openedIn->setFixedWidth(openedInWidth);
    row->addWidget(openedIn);

    row->addWidget(cell(portWidth, new TextLabel(ports_, Fonts::mono12, Theme::label)));
    row->addWidget(cell(statusWidth, new StatusWord(status, tone, 12)));
    // A copy of the shared style is changed, so other text in `body13` keeps its own digits.
    // Digits of equal width keep the memory figures aligned from row to row.
    FontStyle digits = Fonts::body13;
    digits.tabularDigits = true;
    row->addWidget(cell(memoryWidth, new TextLabel(q(Format::memory(server.memory)), digits, Theme::label),
                        Qt::AlignRight));
    auto* stop = new CapsuleButton(q(quorvel::tr("Stop")), {CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::small});
    stop_ = stop;
    // With `this` as the context the connection ends with the row. The callback gets the server as
    // it was when the row was made.
    connect(stop, &QAbstractButton::clicked, this, [this] {
        if (actions_.stop)
            actions_.stop(server_);
    });
    row->addWidget(cell(stopWidth, stop, Qt::AlignRight));

    // The row's cells are separate labels, so their texts are joined into one name for assistive
    // tools. Memory is left out.
    setAccessibleName(q(server.project + ", " + server.tool + ", " + server.openedIn + ", " +
                        developerScreen::portText(server.ports)) +
                      QStringLiteral(", ") + status);
}

// Returns a widget without a parent, which the caller has to place. The titles go through the same
// `cell` helper as the values, so each starts or ends at the same edge as the text below it.
QWidget* DevServerRow::heading()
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
    auto* project = new QWidget;
    auto* projectRow = new QHBoxLayout(project);
    projectRow->setContentsMargins(projectInset, 0, 0, 0);
    projectRow->addWidget(title("Project"));
    projectRow->addStretch(1);
    titles->addWidget(project, 1);
    titles->addWidget(cell(openedInWidth, title("Opened in")));
    titles->addWidget(cell(portWidth, title("Port")));
    titles->addWidget(cell(statusWidth, title("Status")));
    titles->addWidget(cell(memoryWidth, title("Memory"), Qt::AlignRight));
    // The stop column has no title. This blank widget holds its width so that the titles before it
    // stay above their columns.
    auto* clear = new QWidget;
    clear->setFixedSize(stopWidth, 1);
    titles->addWidget(clear);
    column->addLayout(titles);
    column->addWidget(new Hairline(Theme::separator));
    return heading;
}

void DevServerRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The line fills the last pixel row, from y = 43 to 44 in a row 44 high. The colour is looked
    // up at each paint, so it follows the appearance in force then.
    painter.fillRect(QRectF(0, height - 1, width(), 1), Theme::separator2.in(appearanceOf(this)));
}

void DevServerRow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu runs its own loop, in which a new snapshot may replace this row: nothing of it is used after.
    auto showProject = actions_.showProject;
    DevServer server = server_;
    QMenu menu;
    QAction* show = menu.addAction(q(quorvel::tr("Show Project in Finder")));
    // A dismissed menu gives null, which never equals `show`, so closing it does nothing.
    if (menu.exec(event->globalPos()) == show && showProject)
        showProject(server);
}

} // namespace quorvel
