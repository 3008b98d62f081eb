/*
 * Paints the rows of the apps table by hand, one whole row per call. paint() moves the painter to
 * the row's corner, and paintRow() then draws the frame, the name cell, the activity, the numbers
 * and the safe word in row coordinates. The texts come from cellsOf(), which accessibleText() uses
 * as well. Selection, expansion and verdict are read from the app model at paint time, so the
 * delegate holds no copy that could go stale; a repaint is enough to show a change. Cells whose
 * column is not in the column list are skipped.
 */
#include "QuorvelApp/Screens/Apps/AppsTableDelegate.hpp"

#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Design/ShownText.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToneColors.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableCells.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableModel.hpp"
#include "QuorvelApp/Screens/Apps/TableRowPainter.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

using AppsTable::Row;
using namespace TableRowPainter;

// Measured from the name column's left edge, a group's triangle spans 10 to 20, its icon 30 to 52,
// and its name starts at 62. Names of child and rest rows start at 46.
constexpr double cellInset = 10;
constexpr double childNameInset = 46;
constexpr double safeInset = 24;
constexpr double iconSize = 22;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The expansion triangle, 6.5 across, pointing right or down. Painted: the icon font's triangles carry so
// much padding that at this size they shrink to a dot.
void paintDisclosure(QPainter& painter, const QRectF& frame, bool expanded, const QColor& color)
{
    constexpr double size = 6.5;
    const QPointF centre = frame.center();
    QPainterPath path;
    if (expanded) {
        // The triangle reaches 0.35 of its size to one side of the centre and 0.45 to the other,
        // so it is 6.5 wide and 5.2 deep. The other branch is the same shape turned by a quarter.
        path.moveTo(centre.x() - size / 2, centre.y() - size * 0.35);
        path.lineTo(centre.x() + size / 2, centre.y() - size * 0.35);
        path.lineTo(centre.x(), centre.y() + size * 0.45);
    } else {
        path.moveTo(centre.x() - size * 0.35, centre.y() - size / 2);
        path.lineTo(centre.x() + size * 0.45, centre.y());
        path.lineTo(centre.x() - size * 0.35, centre.y() + size / 2);
    }
    path.closeSubpath();
    painter.fillPath(path, color);
}

} // namespace

AppsTableDelegate::AppsTableDelegate(AppModel& model, const AppsTableModel& rows, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), rows_(rows)
{
}

// In row coordinates, like everything paintRow() draws, so a click must be mapped to its row
// before it is compared. It starts from the first column, which therefore has to be the name
// column for triangle and name to line up. Without columns it starts from 0.
QRectF AppsTableDelegate::chevronFrame() const
{
    const double x = columns_.empty() ? 0 : columns_.front().x;
    return {x + cellInset, (rowHeight - 22) / 2.0, 10, 22};
}

// Six more on each side turns the 10 by 22 frame into a 22 by 34 target, easier to hit than the
// small triangle.
QRectF AppsTableDelegate::chevronHitArea() const
{
    return chevronFrame().adjusted(-6, -6, 6, 6);
}

// Only the height matters to the drawing, which takes its width from the rectangle the view passes
// in. All rows share one height.
QSize AppsTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {1, rowHeight};
}

// The pointer leads into the column list and holds only until that list changes, so it is used at
// once and not kept. Null means the column is not there.
const TableColumn* AppsTableDelegate::column(SortColumn sort) const
{
    for (const TableColumn& column : columns_)
        if (column.sort == sort)
            return &column;
    return nullptr;
}

void AppsTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view's index is checked against the current rows, so an index past their end paints
    // nothing instead of reading outside the vector.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.rows().size()))
        return;
    // The translation and the render hints are undone by restore(); otherwise they would carry
    // over into the next row the view paints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(option.rect.topLeft());
    paintRow(*painter, QRectF(0, 0, option.rect.width(), option.rect.height()),
             rows_.rows()[static_cast<std::size_t>(index.row())], appearanceOf(option.widget));
    painter->restore();
}

// The name, then in grey what tells the row apart (outside text: escaped and elided like the name). The name
// keeps its whole width when it fits beside at least 40% of the cell; past that each side is elided.
void AppsTableDelegate::paintNameAndDistinction(QPainter& painter, double x, double right, double height,
                                                const AppsTable::Cells& cells, const QFont& body, const QColor& text,
                                                const QColor& grey)
{
    const QFont caption = makeFont(Fonts::caption12);
    const double available = std::max(0.0, right - x);
    const QString name = shownText(qs(cells.name));
    const QString secondary = shownText(qs(cells.secondary));
    const QFontMetricsF metrics(body);
    const double secondaryWanted = QFontMetricsF(caption).horizontalAdvance(secondary) + 10;
    // With 200 available, a name of 150 and 100 wanted for the distinction, the larger of 50 and
    // 80 is 80, so the distinction gets 80 and the name is cut to 120. With a name of 90 the limit
    // is 110, the distinction takes its full 100 and nothing is cut. The wanted width includes the
    // gap of 10.
    const double secondaryWidth = std::min(secondaryWanted, std::max(available - metrics.horizontalAdvance(name),
                                                                     available * 0.4));
    const QString shownName = fittedText(name, body, available - secondaryWidth);
    // Measured after the cut, so the distinction follows the visible name directly. The name
    // already fits, hence no second eliding when it is painted.
    const double nameWidth = metrics.horizontalAdvance(shownName);
    paintText(painter, QRectF(x, 0, nameWidth + 1, height), shownName, body, text, Qt::AlignLeft, Qt::ElideNone);
    paintText(painter, QRectF(x + nameWidth + 10, 0, std::max(0.0, available - nameWidth - 10), height), secondary,
              caption, grey, Qt::AlignLeft);
}

AppsTable::Cells AppsTableDelegate::cellsOf(const Row& row) const
{
    const GuideEntry* entry = nullptr;
    bool culprit = false;
    // Guide entry and blame belong to a single process, so they are looked up for child rows
    // alone; this is also the only place here that follows the row's process pointer.
    if (row.kind == Row::Kind::child) {
        entry = model_.snapshot().guide.entryOf(row.process->id());
        const std::optional<Finding>& primary = model_.verdict().primary;
        // With no primary finding no row is a culprit.
        culprit = primary && primary->process == row.process->id();
    }
    return AppsTable::cells(row, entry, culprit, rows_.distinctionOf(row));
}

QString AppsTableDelegate::accessibleText(const Row& row) const
{
    return QString::fromStdString(AppsTable::spokenLabel(cellsOf(row)));
}

// The frame is painted first because it lies behind the texts. Colours are chosen once from
// selection, row kind and appearance, and later cells override them where they differ.
void AppsTableDelegate::paintRow(QPainter& painter, const QRectF& rect, const Row& row, Appearance appearance) const
{
    const std::optional<Selection>& selection = model_.selection();
    // Two empty optionals compare equal, so a present selection is required first; otherwise a row
    // that offers no selection would look selected whenever nothing is.
    const bool selected = selection.has_value() && row.selection() == selection;
    // Rest rows count as children here and get the same frame and text colour.
    const bool child = row.kind != Row::Kind::group;
    paintFrame(painter, rect, selected, child, appearance);

    const AppsTable::Cells cells = cellsOf(row);
    const QColor text = textColor(selected, child, appearance);
    const QColor grey = Theme::label3.in(appearance);
    const QFont body = makeFont(Fonts::body13);
    const double height = rect.height();

    if (const TableColumn* app = column(SortColumn::name)) {
        double x = app->x;
        if (row.kind == Row::Kind::group) {
            // A group of one process has nothing to unfold and gets no triangle, but its icon
            // stays at the same place, so names line up.
            const bool expandable = row.group->processes.size() >= 2;
            if (expandable) {
                const bool expanded = model_.expanded().count(row.group->id) > 0;
                paintDisclosure(painter, chevronFrame(), expanded, selected ? QColor(Qt::white) : grey);
            }
            x = chevronFrame().right() + 10;
            IconCache& icons = IconCache::shared();
            const QImage icon = row.group->isSystemRow() ? icons.thisMac(32) : icons.icon(row.group->bundlePath, 32);
            // The image is scaled into a square of 22, so smooth scaling is switched on before it
            // is drawn.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(x, (height - iconSize) / 2, iconSize, iconSize), icon);
            x += iconSize + 10;
            const QFont caption = makeFont(Fonts::caption12);
            const QString secondary = qs(cells.secondary);
            // On a selected row the grey gives way to white at about 75% opacity (191 of 255), so
            // the caption stays fainter than the name.
            const QColor captionColor = selected ? QColor(255, 255, 255, 191) : grey;
            // A distinction has its own layout that may shorten both sides. A plain caption or
            // count, in the other branch, keeps its width while the name gives way.
            if (!rows_.distinctionOf(row).empty()) {
                paintNameAndDistinction(painter, x, app->right() - cellInset, height, cells, body, text, captionColor);
            } else {
                // The caption's width plus a gap of 10 is reserved first: with 200 available and a
                // caption of 30, the name may take 160.
                const double secondaryWidth = secondary.isEmpty() ? 0 : QFontMetricsF(caption).horizontalAdvance(secondary) + 10;
                const double available = std::max(0.0, app->right() - x - cellInset);
                const QFontMetricsF metrics(body);
                const QString name = fittedText(qs(cells.name), body, available - secondaryWidth);
                const double nameWidth = metrics.horizontalAdvance(name);
                paintText(painter, QRectF(x, 0, nameWidth + 1, height), name, body, text, Qt::AlignLeft, Qt::ElideNone);
                if (!secondary.isEmpty())
                    paintNumber(painter, QRectF(x + nameWidth + 10, 0, std::max(0.0, available - nameWidth - 10), height),
                                secondary, caption, captionColor, Qt::AlignLeft);
            }
        } else if (!cells.secondary.empty()) {
            // A child row reaches this branch when it has a distinction, the only secondary text a
            // process row gets.
            const QColor captionColor = selected ? QColor(255, 255, 255, 191) : grey;
            paintNameAndDistinction(painter, x + childNameInset, app->right() - cellInset, height, cells, body, text,
                                    captionColor);
        } else {
            paintText(painter, QRectF(x + childNameInset, 0, std::max(0.0, app->width - childNameInset - cellInset), height),
                      qs(cells.name), body, text, Qt::AlignLeft);
        }
    }
    if (const TableColumn* doing = column(SortColumn::doing)) {
        QColor color = text;
        // Only unselected group rows leave the row's text colour; a selected row keeps it so that
        // the words stay readable on the selection.
        if (row.kind == Row::Kind::group && !selected)
            color = cells.idle ? grey : Theme::label.in(appearance);
        paintText(painter, QRectF(doing->x + cellInset, 0, doing->width - 2 * cellInset, height), qs(cells.doing),
                  body, color, Qt::AlignLeft);
    }
    // Right-aligned with the inset on the right only, so digits line up along the column's edge. A
    // missing column draws nothing.
    const auto numberCell = [&](SortColumn sort, const std::string& value, const QFont& font, const QColor& color) {
        if (const TableColumn* column = this->column(sort))
            paintNumber(painter, QRectF(column->x, 0, column->width - cellInset, height), qs(value), font, color,
                        Qt::AlignRight);
    };
    // The culprit's semibold orange is for unselected process rows. Selected rows, groups and rest
    // rows take the plain style below.
    if (row.kind == Row::Kind::child && !selected) {
        QFont cpuFont = body;
        if (cells.culprit)
            cpuFont.setWeight(qtWeight(FontWeight::semibold));
        numberCell(SortColumn::cpu, cells.cpu, cpuFont,
                   cells.culprit ? Theme::orangeText.in(appearance) : Theme::label2.in(appearance));
    } else {
        numberCell(SortColumn::cpu, cells.cpu, body, text);
    }
    numberCell(SortColumn::memory, cells.memory, body, text);
    numberCell(SortColumn::energy, cells.energy, body, text);

    const TableColumn* safe = column(SortColumn::safe);
    // Both tests are needed: the column may be absent, and rest rows carry no safe word.
    if (safe != nullptr && cells.safe) {
        const QRectF cell(safe->x + safeInset, 0, std::max(0.0, safe->width - safeInset), height);
        // A word with a kind gets that kind's tone; one without, such as "Not sure", is plain grey
        // text, or white at about 85% opacity (217 of 255) when selected.
        if (cells.safe->kind)
            statusWord::paint(painter, cell, qs(cells.safe->word), AppsTable::tone(*cells.safe->kind), 12, selected,
                              appearance);
        else
            paintText(painter, cell, qs(cells.safe->word), body,
                      selected ? QColor(255, 255, 255, 217) : grey, Qt::AlignLeft);
    }
}

} // namespace quorvel
