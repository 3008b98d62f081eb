/*
 * Builds one onboarding page from a snapshot of the first look's state, all inside the
 * constructor. The phase picks the middle part: a title with a spinner, a symbol with a title, or
 * a title with the chart card and, if there are any, the findings. A bottom bar with Back and
 * Continue follows in each phase. The helper functions create widgets without a parent; the
 * layouts they are added to hand them over to the page.
 */
#include "QuorvelApp/Onboarding/FirstLookPage.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Onboarding/HistoryAreaChart.hpp"
#include "QuorvelApp/Onboarding/FirstLookTexts.hpp"
#include "QuorvelApp/Onboarding/OnboardingText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A small indeterminate spinner: an arc that turns.
class Spinner : public QWidget {
public:
    Spinner()
    {
        setFixedSize(18, 18);
        timer_.setInterval(50);
        // Each tick turns the arc by 30 degrees, so twelve ticks of 50 ms make a full turn in
        // about 0.6 s. The modulo keeps the angle within 0 to 330.
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
        timer_.start();
        setAccessibleName(QStringLiteral("Loading"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::label3.in(appearanceOf(this)), 2, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The minus sign makes the arc turn clockwise: at angle_ 30 it starts at -480 and spans
        // 4320, three quarters of the circle. The inset of 2 leaves room for the pen, which
        // reaches 1 beyond the rectangle.
        painter.drawArc(QRectF(2, 2, 14, 14), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

// The leading space counts from whatever the column already holds: from its top in the loading and
// ready phases, from the symbol in the unavailable one.
void addTitleBlock(QVBoxLayout* column, const std::string& title, const std::string& subtitle)
{
    column->addSpacing(50);
    auto* heading = new OnboardingText(q(title), FontStyle{26, FontWeight::bold}, Theme::label, -0.57);
    column->addWidget(heading);
    column->addSpacing(10);
    column->addWidget(new OnboardingText(q(subtitle), Fonts::bodyLarge, Theme::label3));
}

QWidget* chartCard(const FirstLook& look)
{
    auto* card = new Card(QMargins(18, 16, 18, 14));
    card->content()->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(new TextLabel(q(FirstLookTexts::heading(look)), Fonts::sectionTitle, Theme::label));
    titles->addWidget(new TextLabel(q(FirstLookTexts::caption(look)), Fonts::caption12, Theme::label3));
    header->addLayout(titles, 1);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(6);
    auto* square = new QWidget;
    square->setFixedSize(8, 8);
    square->setAttribute(Qt::WA_StyledBackground, false);
    // Paints the legend square from outside, so a plain QWidget needs no subclass. Returning true
    // for Paint ends that event here; other events go on to the widget.
    struct Square : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() != QEvent::Paint)
                return false;
            auto* widget = static_cast<QWidget*>(object);
            QPainter painter(widget);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::blue.in(appearanceOf(widget)));
            painter.drawRoundedRect(QRectF(widget->rect()), 2, 2);
            return true;
        }
    };
    // The square is also the filter's parent, so the two are deleted together.
    square->installEventFilter(new Square(square));
    legend->addWidget(square, 0, Qt::AlignVCenter);
    legend->addWidget(new TextLabel(q(quorvel::tr("All apps")), Fonts::caption12, Theme::label3));
    header->addLayout(legend, 0);
    // Has to follow addLayout, because setAlignment looks the legend up among the header's own
    // items.
    header->setAlignment(legend, Qt::AlignTop);
    card->content()->addLayout(header);
    card->content()->addWidget(new HistoryAreaChart(look));
    return card;
}

QWidget* findings(const FirstLook& look)
{
    auto* list = new GroupList;
    for (std::size_t i = 0; i < look.findings.size(); ++i) {
        const FirstLook::Finding& finding = look.findings[i];
        auto* row = new GroupRow(i == 0, 52);
        row->content()->addWidget(new AppIcon(finding.bundlePath, finding.isMacOS, 26));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new TextLabel(q(finding.title), Fonts::body13, Theme::label));
        texts->addWidget(new TextLabel(q(finding.detail), Fonts::caption12, Theme::label3));
        row->content()->addLayout(texts, 1);
        row->content()->addSpacing(8);
        // Any status other than worthWatching shows as Normal with the ok tone.
        const bool watch = finding.status == FirstLook::Finding::Status::worthWatching;
        row->content()->addWidget(
            new StatusWord(q(watch ? quorvel::tr("Worth watching") : quorvel::tr("Normal")), watch ? Tone::info : Tone::ok, 12));
        list->addRow(row);
    }
    return list;
}

} // namespace

FirstLookPage::FirstLookPage(const FirstLookState& state, std::function<void()> onBack,
                             std::function<void()> onContinue, QWidget* parent)
    : OnboardingPageBase(parent)
{
    auto* content = new QVBoxLayout;
    content->setContentsMargins(20, 0, 20, 0);
    content->setSpacing(0);
    // The stretch of 1 gives this layout the spare height, which keeps the bottom bar at the lower
    // edge whatever the phase puts in.
    column()->addLayout(content, 1);

    switch (state.phase) {
    case FirstLookState::Phase::loading:
        addTitleBlock(content, quorvel::tr("Reading the last few days\u2026"),
                      quorvel::tr("From macOS's own log, before you installed Quorvel."));
        // Equal stretches above and below centre the spinner in the space the title leaves.
        content->addStretch(1);
        content->addWidget(new Spinner, 0, Qt::AlignHCenter);
        content->addStretch(1);
        break;
    case FirstLookState::Phase::unavailable:
        // Here the stretches enclose both the symbol and the title, so the two are centred as one
        // block.
        content->addStretch(1);
        content->addWidget(new SymbolView("clock.arrow.circlepath", 34, FontWeight::regular, Theme::label3,
                                          QSizeF(40, 40)),
                           0, Qt::AlignHCenter);
        addTitleBlock(content, quorvel::tr("Quorvel starts keeping history now."), quorvel::tr("Check back tomorrow."));
        content->addStretch(1);
        break;
    case FirstLookState::Phase::ready: {
        // The ready phase must come with a look. The chart takes its own copy of it.
        const FirstLook& look = *state.look;
        addTitleBlock(content, FirstLookTexts::title(look),
                      quorvel::tr("From macOS's own log, before you installed Quorvel."));
        auto* inset = new QVBoxLayout;
        inset->setContentsMargins(8, 28, 8, 0);
        inset->setSpacing(16);
        inset->addWidget(chartCard(look));
        if (!look.findings.empty())
            inset->addWidget(findings(look));
        content->addLayout(inset);
        content->addStretch(1);
        break;
    }
    }
    column()->addSpacing(16);
    // Pages count from 0, so 1 marks the second of the three dots.
    QHBoxLayout* bar = addBottomBar(1, 28, 24);
    addButton(bar, q(quorvel::tr("Back")), false, false, std::move(onBack));
    // Continue is the default button, the one the Return key presses.
    addButton(bar, q(quorvel::tr("Continue")), true, true, std::move(onContinue));
}

} // namespace quorvel
