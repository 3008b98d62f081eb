/*
 * Gives the pages their background, one vertical column and a bottom bar, and turns Return or
 * Enter into a click on the default button. addBottomBar appends to the column, so a page calls it
 * after adding its content and passes the bar it returns to addButton.
 */
#include "QuorvelApp/Onboarding/OnboardingPageBase.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Onboarding/PageDots.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

OnboardingPageBase::OnboardingPageBase(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Lets the page take keyboard focus, which keyPressEvent depends on.
    setFocusPolicy(Qt::StrongFocus);
}

QHBoxLayout* OnboardingPageBase::addBottomBar(int currentPage, int sides, int bottom)
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(sides, 0, sides, bottom);
    bar->setSpacing(8);
    bar->addWidget(new PageDots(3, currentPage), 0, Qt::AlignVCenter);
    // Dots stay on the left; buttons added later line up on the right.
    bar->addStretch(1);
    column_->addLayout(bar);
    return bar;
}

CapsuleButton* OnboardingPageBase::addButton(QHBoxLayout* bar, const QString& title, bool primary, bool isDefault,
                                             std::function<void()> action)
{
    CapsuleButtonStyle style;
    style.kind = primary ? CapsuleButtonStyle::Kind::primary : CapsuleButtonStyle::Kind::secondary;
    style.size = CapsuleButtonStyle::Size::large;
    auto* button = new CapsuleButton(title, style, this);
    // The action is called without a check, so it must not be empty.
    QObject::connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    bar->addWidget(button, 0, Qt::AlignVCenter);
    // The last button added as default wins.
    if (isDefault)
        defaultButton_ = button;
    return button;
}

void OnboardingPageBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::pane.in(appearanceOf(this)));
}

void OnboardingPageBase::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the one on the keypad. Without a default button the key gets QWidget's usual
    // handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && defaultButton_ != nullptr) {
        defaultButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
