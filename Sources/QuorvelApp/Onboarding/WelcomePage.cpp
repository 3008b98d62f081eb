/*
 * Builds the welcome page once, in its constructor, as a column of icon, headings and feature rows
 * above a bottom bar. The page keeps no state of its own: the button receives the callback, and
 * whoever passed it decides what comes next.
 */
#include "QuorvelApp/Onboarding/WelcomePage.hpp"

#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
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

// The app's icon at 84 with a soft shadow below it.
class WelcomeIcon : public QWidget {
public:
    // The icon takes 84 and a clear margin of 12 on each side leaves room for the shadow, which
    // would otherwise be cut off at the widget's edge. The page's spacings subtract this margin.
    WelcomeIcon() { setFixedSize(84 + 24, 84 + 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame(12, 12, 84, 84);
        // The shadow's shape is 6 smaller on each side than the icon, 72 instead of 84, and lies 4
        // lower, so it shows mostly below.
        shapes::drawShadow(painter, shapes::roundedRect(frame.adjusted(6, 6, -6, -6), 18), QColor(0, 0, 0, 51), 8,
                           QPointF(0, 4));
        painter.drawImage(frame, IconCache::shared().appIcon(128));
    }
};

// Returns a row without a parent; the caller has to put it into a layout, which gives it one. Of
// the 400 width, the symbol takes 30 and the gap 18, leaving 352 for the texts to wrap in.
QWidget* featureRow(const char* symbol, const std::string& title, const std::string& detail)
{
    auto* row = new QWidget;
    row->setFixedWidth(400);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(18);
    line->addWidget(new SymbolView(symbol, 22, FontWeight::regular, Theme::blue, QSizeF(30, 30)), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new OnboardingText(q(title), FontStyle{15, FontWeight::semibold}, Theme::label);
    // OnboardingText centres by default, so both texts of a row must ask for the left edge.
    heading->setAlignment(Qt::AlignLeft);
    auto* body = new OnboardingText(q(detail), Fonts::body13, Theme::label3);
    body->setAlignment(Qt::AlignLeft);
    texts->addWidget(heading);
    texts->addWidget(body);
    line->addLayout(texts, 1);
    // Title and detail are joined into one name, so the row can be announced as a whole.
    row->setAccessibleName(q(title + " " + detail));
    return row;
}

} // namespace

WelcomePage::WelcomePage(std::function<void()> onContinue, QWidget* parent) : OnboardingPageBase(parent)
{
    QVBoxLayout* page = column();
    // The wanted distance to the visible icon is 62, of which the icon widget's clear margin
    // already supplies 12. The same holds below it, where 28 becomes 16.
    page->addSpacing(62 - 12);
    page->addWidget(new WelcomeIcon, 0, Qt::AlignHCenter);
    page->addSpacing(28 - 12);
    page->addWidget(new OnboardingText(q(quorvel::tr("Welcome to Quorvel")), FontStyle{28, FontWeight::bold}, Theme::label, -0.6));
    page->addSpacing(12);
    page->addWidget(new OnboardingText(q(quorvel::tr("Your Mac, in plain English.")), Fonts::bodyLarge, Theme::label3));
    page->addSpacing(40);
    page->addWidget(featureRow("magnifyingglass", quorvel::tr("See what's slowing your Mac"),
                               quorvel::tr("One clear answer, instead of a thousand process names.")),
                    0, Qt::AlignHCenter);
    page->addSpacing(22);
    page->addWidget(featureRow("checkmark.shield", quorvel::tr("Know what's safe to quit"),
                               quorvel::tr("Every process explained, with what happens if you quit it.")),
                    0, Qt::AlignHCenter);
    page->addSpacing(22);
    page->addWidget(featureRow("lock", quorvel::tr("Everything stays on your Mac"),
                               quorvel::tr("No account and no analytics. Nothing leaves this Mac.")),
                    0, Qt::AlignHCenter);
    page->addSpacing(20);
    // Takes up spare height and so keeps the bar at the bottom in a tall window; the fixed 20
    // above remains when there is no height to spare.
    page->addStretch(1);
    QHBoxLayout* bar = addBottomBar(0, 28, 26);
    addButton(bar, q(quorvel::tr("Continue")), true, true, std::move(onContinue));
}

} // namespace quorvel
