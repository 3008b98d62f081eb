/*
 * Builds a dialog as a plain widget that its presenter places in an overlay or a window. The
 * constructor lays out symbol, texts and buttons, and both buttons lead to finish(), which passes
 * the choice to the callback once. Keys are turned into button clicks, so keyboard and mouse take
 * the same path. The height is worked out for the fixed preferred width, which is why the labels
 * must report a height for their width.
 */
#include "QuorvelApp/Dialogs/DialogSheet.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int padding = 24;

// A wrapping label whose height follows its width, so the sheet grows to hold every line of a long text.
void wrapToWidth(TextLabel* label)
{
    label->setWrapping(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
}

// The symbol beside the title: the same shape for every style, coloured by how much is at stake.
SymbolView* styleSymbol(Dialog::Style style)
{
    const bool severe = style == Dialog::Style::critical;
    const bool warns = style == Dialog::Style::warning;
    // Critical and warning share the exclamation mark and differ only in colour; an informational
    // dialog gets the blue info circle.
    return new SymbolView(severe || warns ? "exclamationmark.circle.fill" : "info.circle", 26, FontWeight::regular,
                          severe ? Theme::red : warns ? Theme::orange : Theme::blue, QSizeF(32, 32));
}

} // namespace

DialogSheet::DialogSheet(const Dialog& dialog, std::function<void(bool)> answer, QWidget* parent)
    : QWidget(parent), dialog_(dialog), answer_(std::move(answer))
{
    setObjectName(QStringLiteral("dialogSheet"));
    // The sheet itself takes the focus, so Return and Escape arrive in keyPressEvent() without a
    // button being focused first.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString::fromStdString(dialog.title));
    setAccessibleDescription(QString::fromStdString(dialog.text));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, 20);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(styleSymbol(dialog.style), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    auto* title = new TextLabel(QString::fromStdString(dialog.title), FontStyle{15, FontWeight::semibold}, Theme::label);
    title->setObjectName(QStringLiteral("title"));
    wrapToWidth(title);
    words->addWidget(title);
    // An empty text gets no label, so the spacing of 6 under the title is not added either.
    if (!dialog.text.empty()) {
        auto* text = new TextLabel(QString::fromStdString(dialog.text), Fonts::body13, Theme::label2);
        text->setObjectName(QStringLiteral("text"));
        wrapToWidth(text);
        words->addWidget(text);
    }
    head->addLayout(words, 1);
    column->addLayout(head);
    column->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    CapsuleButtonStyle style;
    style.size = CapsuleButtonStyle::Size::large;
    if (dialog.hasCancel) {
        style.kind = CapsuleButtonStyle::Kind::secondary;
        cancel_ = new CapsuleButton(QString::fromStdString(quorvel::tr("Cancel")), style, this);
        cancel_->setObjectName(QStringLiteral("cancel"));
        connect(cancel_, &QAbstractButton::clicked, this, [this] { finish(false); });
        buttons->addWidget(cancel_);
    }
    // The style object is reused from the cancel button, so the kind has to be set again here; the
    // large size carries over.
    style.kind = dialog.destructive ? CapsuleButtonStyle::Kind::danger : CapsuleButtonStyle::Kind::primary;
    first_ = new CapsuleButton(QString::fromStdString(dialog.button), style, this);
    first_->setObjectName(QStringLiteral("first"));
    connect(first_, &QAbstractButton::clicked, this, [this] { finish(true); });
    buttons->addWidget(first_);
    column->addLayout(buttons);
}

QSize DialogSheet::sizeHint() const
{
    // At 420 wide the side margins leave 372 for the content, and long texts wrap within that.
    // Asking for the plain size hint instead would ignore the lines this wrapping adds.
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(preferredWidth)
                                                     : layout()->sizeHint().height();
    return {preferredWidth, height};
}

void DialogSheet::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        first_->click();
        return;
    // Without a cancel button Escape clicks the first one, so a message dismissed this way reports
    // true, just as Return does.
    case Qt::Key_Escape:
        (cancel_ != nullptr ? cancel_ : first_)->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DialogSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on every show, so the keys work at once; the accessibility event then tells screen
    // readers that a dialog has opened.
    setFocus(Qt::PopupFocusReason);
    QAccessibleEvent shown(this, QAccessible::DialogStart);
    QAccessible::updateAccessibility(&shown);
}

void DialogSheet::finish(bool firstButton)
{
    if (answered_)
        return;
    // Set before the callback runs, because the callback may close the sheet or start another
    // dialog, and a second click arriving meanwhile must find the sheet already answered.
    answered_ = true;
    if (answer_)
        answer_(firstButton);
}

} // namespace quorvel
