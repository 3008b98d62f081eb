/*
 * Draws rows straight from the entry list held by the table's model, taking only the row number
 * from the index. Every cell is placed by the columns last given to setColumns, so nothing is
 * painted until they have been set. ProcessesTable::cells supplies the figures and users_ the user
 * name, for painting and for the spoken text alike. Selection is read from the app model while
 * painting, so a repaint is enough to show a change of it.
 */
#include "QuorvelApp/Screens/Apps/ProcessesTableDelegate.hpp"

#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Apps/ProcessesTableModel.hpp"
#include "QuorvelApp/Screens/Apps/TableRowPainter.hpp"
#include "QuorvelApp/Screens/Apps/UserNames.hpp"

#include <QPainter>

namespace quorvel {

namespace {

using namespace TableRowPainter;

constexpr double iconSize = 22;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

ProcessesTableDelegate::ProcessesTableDelegate(AppModel& model, const ProcessesTableModel& entries,
                                               UserNames& users, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), entries_(entries), users_(users)
{
}

QString ProcessesTableDelegate::accessibleText(const ProcessesTable::Entry& entry) const
{
    return qs(ProcessesTable::spokenLabel(ProcessesTable::cells(*entry.process), users_.name(entry.process->uid)));
}

QSize ProcessesTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The width is nominal: paint takes its extent from option.rect and the columns.
    return {1, rowHeight};
}

void ProcessesTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The row is checked against the entries because it indexes them below, and six columns are
    // needed because columns_[5] is the last one read.
    if (!index.isValid() || index.row() >= static_cast<int>(entries_.entries().size()) || columns_.size() < 6)
        return;
    const ProcessesTable::Entry& entry = entries_.entries()[static_cast<std::size_t>(index.row())];
    const ProcessSample& process = *entry.process;
    const Appearance appearance = appearanceOf(option.widget);
    const bool selected = model_.selection() == Selection::process(entry.key());

    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin at the row's corner, column positions serve every row unchanged and y runs
    // from 0 to height. The save and restore keep the shift and the hints from leaking into the
    // next row.
    p.translate(option.rect.topLeft());
    const double height = option.rect.height();
    paintFrame(p, QRectF(0, 0, option.rect.width(), height), selected, false, appearance);
    const QColor text = textColor(selected, false, appearance);
    const QFont body = makeFont(Fonts::body13);
    const ProcessesTable::Cells cells = ProcessesTable::cells(process);

    const TableColumn& name = columns_[0];
    double x = name.x + 10;
    // Only a group of kind app offers its bundle path; for other kinds the icon is asked for
    // without a path.
    const std::optional<std::string> iconPath =
        entry.group->kind == AppGroup::Kind::app ? entry.group->bundlePath : std::nullopt;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(x, (height - iconSize) / 2, iconSize, iconSize), IconCache::shared().icon(iconPath, 32));
    x += iconSize + 10;
    // With name.x 0 and name.right() 200, the icon spans 10 to 32 and the text starts at 42 and is
    // 148 wide. The clamp to 0 keeps a very narrow column from giving a negative width.
    paintText(p, QRectF(x, 0, std::max(0.0, name.right() - x - 10), height), qs(cells.name), body, text,
              Qt::AlignLeft, Qt::ElideMiddle);

    const auto number = [&](const TableColumn& column, const std::string& value, const QFont& font) {
        paintNumber(p, QRectF(column.x, 0, column.width - 10, height), qs(value), font, text, Qt::AlignRight);
    };
    number(columns_[1], cells.pid, makeFont(Fonts::mono12));
    number(columns_[2], cells.cpu, body);
    number(columns_[3], cells.memory, body);
    number(columns_[4], cells.threads, body);
    const TableColumn& user = columns_[5];
    paintText(p, QRectF(user.x + 16, 0, std::max(0.0, user.width - 16), height), qs(users_.name(process.uid)),
              body, selected ? QColor(255, 255, 255, 217) : Theme::label3.in(appearance), Qt::AlignLeft);
    p.restore();
}

} // namespace quorvel
