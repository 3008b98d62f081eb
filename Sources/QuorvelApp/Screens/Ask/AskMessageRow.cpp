/*
 * Draws one message by choosing widgets from the alternative its body holds. build() empties the
 * row's layout and fills it anew from `body_`, with questionBubble() for a question and
 * answerCard() for anything else. It runs once at construction and again from setMessage() when
 * the body differs, so a row goes from placeholder to answer without being replaced itself. Clicks
 * on source chips leave through `openScreen_`, which the row keeps across rebuilds.
 */
#include "QuorvelApp/Screens/Ask/AskMessageRow.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Ask/AskAppIcon.hpp"
#include "QuorvelApp/Screens/Ask/AskChartCard.hpp"
#include "QuorvelApp/Screens/Ask/AskScreenContent.hpp"
#include "QuorvelApp/Screens/Ask/SelectableText.hpp"
#include "QuorvelApp/Screens/Ask/SourceChip.hpp"
#include "QuorvelApp/Screens/Ask/ThinkingIndicator.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

using Message = AskChat::Message;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A rounded surface of one Theme colour behind its layout's content.
class Surface : public QWidget {
public:
    Surface(DynamicColor fill, double radius) : fill_(fill), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shapes::roundedRect(QRectF(rect()), radius_), fill_.in(appearanceOf(this)));
    }

private:
    DynamicColor fill_;
    double radius_;
};

// Passing the owner to the layout installs it there, so widgets added later become the owner's
// children.
QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

AskMessageRow::AskMessageRow(const Message& message, std::function<void(Screen)> openScreen, QWidget* parent)
    : QWidget(parent), id_(message.id), body_(message.body), openScreen_(std::move(openScreen))
{
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    build();
}

// The id is not compared or updated, so the caller must pass the message this row was made for;
// AskScreen::syncRows() checks that first. It calls this for each row it keeps, and the early
// return spares unchanged rows a rebuild.
void AskMessageRow::setMessage(const Message& message)
{
    if (message.body == body_)
        return;
    body_ = message.body;
    build();
}

void AskMessageRow::build()
{
    // takeAt() gives up the item but not its widget, so both are disposed of. Spacings and
    // stretches have no widget. deleteLater() waits for the event loop, so a widget still handling
    // an event is not destroyed under it.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (const auto* question = std::get_if<Message::Question>(&body_)) {
        // The fixed spacing keeps 80 free even beside a long question; the stretch pushes a short
        // one to the right edge.
        layout_->addSpacing(questionInset);
        layout_->addStretch(1);
        layout_->addWidget(questionBubble(question->text), 0, Qt::AlignTop);
        return;
    }
    layout_->addWidget(new AskAppIcon(26), 0, Qt::AlignTop);
    layout_->addSpacing(12);
    // get_if yields null when the body holds no answer, and the card then shows the placeholder.
    layout_->addWidget(answerCard(std::get_if<Message::Answer>(&body_)), 1, Qt::AlignTop);
    layout_->addSpacing(answerInset);
}

QWidget* AskMessageRow::questionBubble(const std::string& text)
{
    auto* bubble = new Surface(Theme::blue, 17);
    QVBoxLayout* inside = column(bubble, 0, QMargins(14, 9, 14, 9));
    auto* words = new SelectableText(q(text), Fonts::bodyLarge, fixedColor(rgba::white));
    inside->addWidget(words);
    // Maximum stops the bubble from growing past its hint, so it hugs a short question; height for
    // width lets a long one wrap and grow downwards.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    bubble->setSizePolicy(policy);
    bubble->setAccessibleName(words->shownText());
    return bubble;
}

// A null `answer` means that none has arrived yet. Otherwise the card stacks badge, text, chart
// and source chips in that order, leaving out the badge, chart or chips the answer lacks.
QWidget* AskMessageRow::answerCard(const Message::Answer* answer)
{
    auto* card = new Surface(Theme::grouped, 16);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    card->setSizePolicy(policy);
    QVBoxLayout* content = column(card, 12, QMargins(16, 14, 16, 14));

    if (!answer) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ThinkingIndicator);
        row->addWidget(new TextLabel(q(quorvel::tr("Looking at your Mac…")), Fonts::body13, Theme::label3));
        row->addStretch(1);
        content->addLayout(row);
        return card;
    }

    if (auto badge = askScreen::badge(answer->answer))
        content->addWidget(new StatusWord(q(badge->label), badge->tone, 13), 0, Qt::AlignLeft);
    content->addWidget(new SelectableText(q(answer->shownText()), Fonts::bodyLarge, Theme::label, 4));
    if (answer->answer.chart)
        content->addWidget(new AskChartCard(*answer->answer.chart));
    if (!answer->answer.sources.empty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const AskSource& source : answer->answer.sources) {
            auto* chip = new SourceChip(askScreen::chip(source));
            // The target is copied into the handler, so a click needs nothing from the answer. The
            // chip lives inside this row and goes with it, which keeps the captured `this` valid
            // for as long as the chip can be clicked.
            QObject::connect(chip, &QAbstractButton::clicked, chip, [this, target = chip->chip().target] {
                if (openScreen_)
                    openScreen_(target);
            });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        content->addLayout(chips);
    }
    return card;
}

} // namespace quorvel
