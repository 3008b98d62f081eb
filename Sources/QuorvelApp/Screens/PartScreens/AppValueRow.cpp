/*
 * Lays out an icon, a name over a detail, and a value, and opens the shown group when clicked. The
 * constructor creates the parts empty and lets show fill them, so first display and later updates
 * share one path. show also stores the group's id, which the mouse release hands to the model.
 */
#include "QuorvelApp/Screens/PartScreens/AppValueRow.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorvel {

AppValueRow::AppValueRow(AppModel& model, const AppGroup& group, const std::string& detail, const std::string& value,
                         bool isFirst, QWidget* parent)
    : GroupRow(isFirst, separatorInset, parent), model_(model)
{
    setCursor(Qt::PointingHandCursor);
    icon_ = new AppIcon(std::nullopt, false, iconSize);
    content()->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    name_ = new TextLabel(QString(), Fonts::body13, Theme::label);
    texts->addWidget(name_);
    detail_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    texts->addWidget(detail_);
    content()->addLayout(texts, 1);
    content()->addSpacing(8);
    FontStyle digits = Fonts::body13;
    // Digits of equal width keep the values of stacked rows in line and stop the text from
    // shifting as numbers change.
    digits.tabularDigits = true;
    value_ = new TextLabel(QString(), digits, Theme::label);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    content()->addWidget(value_);
    show(group, detail, value);
}

void AppValueRow::show(const AppGroup& group, const std::string& detail, const std::string& value)
{
    // Stored together with the texts, so a click opens the group now on show and not the one the
    // row was built with.
    groupID_ = group.id;
    icon_->setSource(group.bundlePath, group.isSystemRow());
    name_->setText(QString::fromStdString(group.name));
    detail_->setText(QString::fromStdString(detail));
    value_->setText(QString::fromStdString(value));
    setAccessibleName(QString::fromStdString(accessibilityLabel(group, detail, value)));
}

std::string AppValueRow::accessibilityLabel(const AppGroup& group, const std::string& detail,
                                            const std::string& value)
{
    std::string label = group.name;
    // Empty parts are skipped with their comma: a name with no detail and the value "12 %" reads
    // "name, 12 %".
    for (const std::string* part : {&detail, &value})
        if (!part->empty())
            label += ", " + *part;
    return label;
}

void AppValueRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes Qt send the matching release to this row; an ignored press would
    // pass to the parent.
    event->accept();
}

void AppValueRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release inside the row counts, so dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        model_.showInApps(groupID_, std::nullopt);
    event->accept();
}

} // namespace quorvel
