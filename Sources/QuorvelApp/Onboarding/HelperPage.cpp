/*
 * Shows what the helper adds and keeps a status sentence and a row of buttons in step with the
 * helper link. The constructor builds the fixed part once; follow() then redraws the changing part
 * from the link's current state, first directly and later through the change callback. A timer
 * asks the link to refresh while the page is shown, and a click on the install button goes to the
 * link as well, so news comes back by that same callback. The link is held by reference and must
 * outlive the page, whose destructor still calls it.
 */
#include "QuorvelApp/Onboarding/HelperPage.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Onboarding/OnboardingText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The white shield on a blue circle at the top.
class ShieldBadge : public QWidget {
public:
    ShieldBadge() { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::blue.in(appearanceOf(this)));
        painter.drawEllipse(QRectF(rect()));
        drawSymbol(painter, QRectF(rect()), "checkmark.shield", 24, FontWeight::medium, Qt::white);
    }
};

// The mark before an item: a check in the column's tint, or a dash in the muted colour.
class ItemMark : public QWidget {
public:
    // The width and height are the same for both marks, so the texts of all items start at the
    // same distance from the left.
    ItemMark(bool included, DynamicColor tint) : included_(included), tint_(tint) { setFixedSize(13, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(this);
        if (included_) {
            drawSymbol(painter, QRectF(0, 0, 13, 18), "checkmark", 11, FontWeight::bold, tint_.in(appearance));
            return;
        }
        painter.setPen(QPen(Theme::muteDot.in(appearance), 2, Qt::SolidLine, Qt::RoundCap));
        // The dash is centred in the 13 by 18 mark: it runs from 2.5 to 10.5 at half the height,
        // and the round caps add 1 at each end.
        painter.drawLine(QPointF(2.5, 9), QPointF(10.5, 9));
    }

private:
    bool included_;
    DynamicColor tint_;
};

// One of the two columns on its rounded grouped-colour block.
class HelperColumn : public QWidget {
public:
    HelperColumn(const std::string& title, DynamicColor tint, const std::vector<std::pair<std::string, bool>>& items)
    {
        // The page aligns both columns to the top, so neither is stretched to match the other.
        // This shared minimum keeps them equally tall as long as the texts of each fit into it.
        setMinimumHeight(212);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(12);
        auto* heading = new OnboardingText(q(title), Fonts::sectionTitle, Theme::label);
        heading->setAlignment(Qt::AlignLeft);
        column->addWidget(heading);
        column->addSpacing(2);
        // The flag decides three things together: the mark, the text colour and the accessible
        // name.
        for (const auto& [text, included] : items) {
            auto* item = new QWidget;
            auto* line = new QHBoxLayout(item);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(12);
            line->addWidget(new ItemMark(included, tint), 0, Qt::AlignTop);
            auto* label = new OnboardingText(q(text), Fonts::body13, included ? Theme::label : Theme::label3, 0, 2);
            label->setAlignment(Qt::AlignLeft);
            line->addWidget(label, 1);
            // The dash and the paler text are only visible cues, so the accessible name says in
            // words that the item is not included.
            item->setAccessibleName(q(included ? text : quorvel::tr("Not included: ") + text));
            column->addWidget(item);
        }
        // Takes up the height left over, so that a column with fewer items keeps them at the top.
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shapes::roundedRect(QRectF(rect()), 14), Theme::grouped.in(appearanceOf(this)));
    }
};

} // namespace

HelperPage::HelperPage(HelperLinkStatus& helper, std::function<void()> onAdvance, QWidget* parent)
    : OnboardingPageBase(parent), helper_(helper), onAdvance_(std::move(onAdvance))
{
    QVBoxLayout* page = column();
    page->addSpacing(48);
    page->addWidget(new ShieldBadge, 0, Qt::AlignHCenter);
    page->addSpacing(20);
    page->addWidget(new OnboardingText(q(quorvel::tr("Want the full picture?")), FontStyle{26, FontWeight::bold}, Theme::label,
                                       -0.57));
    page->addSpacing(10);
    auto* lead = new OnboardingText(
        q(quorvel::tr("Quorvel sees your own apps right away. A small helper lets it see the rest of your Mac too.")),
        Fonts::bodyLarge, Theme::label3, 0, 3);
    lead->setMaximumTextWidth(480);
    page->addWidget(lead);
    page->addSpacing(28);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(48, 0, 48, 0);
    columns->setSpacing(14);
    columns->addWidget(new HelperColumn(quorvel::tr("Without the helper"), Theme::green,
                                        {{quorvel::tr("Your apps, and what each one uses"), true},
                                         {quorvel::tr("Battery, heat, storage and network"), true},
                                         {quorvel::tr("macOS's own processes show as estimates"), false},
                                         {quorvel::tr("Fans stay under macOS's control"), false}}),
                       1, Qt::AlignTop);
    columns->addWidget(new HelperColumn(quorvel::tr("With the helper"), Theme::blue,
                                        {{quorvel::tr("macOS's own processes, exactly (about 1 in 3)"), true},
                                         {quorvel::tr("Fan speeds you choose, in a later update"), true},
                                         {quorvel::tr("It only reads. It never changes your files."), true}}),
                       1, Qt::AlignTop);
    page->addLayout(columns);
    page->addSpacing(18);
    // Starts empty; follow() sets the text before the constructor returns.
    status_ = new OnboardingText(QString(), Fonts::caption12, Theme::label3);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(40, 0, 40, 0);
    statusRow->addWidget(status_);
    page->addLayout(statusRow);
    page->addSpacing(12);
    // Pushes the bottom bar, added next, down to the lower edge.
    page->addStretch(1);
    bar_ = addBottomBar(2, 28, 24);

    refresh_.setInterval(refreshMilliseconds);
    connect(&refresh_, &QTimer::timeout, this, [this] { helper_.refresh(); });
    // status_ and bar_ must exist by now, since follow() uses both. The direct call is needed
    // because registering the callback does not itself draw the present state.
    helper_.setOnChange([this] { follow(); });
    follow();
}

HelperPage::~HelperPage()
{
    // The callback captured this page, so it is taken back before the page goes; a later change
    // would otherwise call into a destroyed object.
    helper_.setOnChange({});
}

QString HelperPage::statusSentence() const
{
    // Returns the text on display, which is the state as of the last follow(), not a fresh reading
    // of the link.
    return status_->text();
}

void HelperPage::showEvent(QShowEvent* event)
{
    OnboardingPageBase::showEvent(event);
    // Refreshes at once, because the timer's first tick comes a full interval later and the state
    // may have changed while the page was hidden.
    helper_.refresh();
    refresh_.start();
}

void HelperPage::hideEvent(QHideEvent* event)
{
    // A hidden page stops asking; showEvent starts the timer again.
    refresh_.stop();
    OnboardingPageBase::hideEvent(event);
}

void HelperPage::follow()
{
    // One copy of the state serves both the sentence and the buttons, so the two cannot disagree.
    const HelperLinkState state = helper_.state();
    status_->setText(q(HelperPageRules::statusSentence(state)));
    // A change can arrive while one of these buttons is still handling its click, for example when
    // install() changes the state at once. deleteLater waits for the event loop, so the button
    // outlives its own signal.
    for (CapsuleButton* button : buttons_)
        button->deleteLater();
    buttons_.clear();
    // The default may be one of the buttons just given up. Going from notInstalled to running
    // shows why this is needed: Install Helper was the default, the new Continue is not, and so
    // addButton would leave the old pointer in place for Return to use.
    clearDefaultButton();
    for (const HelperPageRules::Button& rule : HelperPageRules::buttons(state)) {
        std::function<void()> action;
        switch (rule.action) {
        case HelperPageRules::Action::advance:
            action = [this] { onAdvance_(); };
            break;
        case HelperPageRules::Action::install:
            action = [this] { helper_.install(); };
            break;
        }
        // The order of the rules is the order from left to right.
        buttons_.push_back(addButton(bar_, q(rule.title), rule.primary, rule.isDefault, action));
    }
}

} // namespace quorvel
