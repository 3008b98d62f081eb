/*
 * Builds the composer and leads its three triggers, a suggestion click, Return in the field and
 * the send button, into submit(), which hands the text to `onAsk` and then clears the field. The
 * send button has no state logic of its own: typing, clearing and setBusy() all end in
 * refreshSend(), which works it out from the field's text and `busy_` together. The button,
 * capsule and field classes above the constructor only draw themselves, in the colours of the
 * appearance found at paint time. Their types are private to this source, so the class keeps them
 * as plain Qt pointers.
 */
#include "QuorvelApp/Screens/Ask/AskComposer.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Ask/AskScreenContent.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Opacity of a control that cannot be used now.
constexpr double disabledOpacity = 0.45;

// A suggested question on a capsule of the grouped colour.
class SuggestionButton : public QAbstractButton {
public:
    explicit SuggestionButton(const QString& question)
    {
        setText(question);
        setAccessibleName(question);
        setFont(makeFont(Fonts::body13));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Fixed both ways makes the layout take sizeHint() as the exact size, so spare width goes
        // to the stretches at the row's ends and not into the capsules.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Rounded up so that a fractional text width is not cut off: a label of 100.3 plus 28 for
        // the two ends gives 129.
        const double label = QFontMetricsF(font()).horizontalAdvance(text());
        return {static_cast<int>(std::ceil(label + 28)), AskComposer::suggestionHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(this);
        // Disabled is tested before pressed. The opacity is set ahead of both drawing calls, so
        // the capsule and its text fade together.
        painter.setOpacity(!isEnabled() ? disabledOpacity : isDown() ? 0.7 : 1.0);
        painter.fillPath(shapes::capsule(QRectF(rect())), Theme::grouped.in(appearance));
        painter.setPen(Theme::label.in(appearance));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// The round blue button with the up arrow; drawn at 40 % while nothing is typed.
class SendButton : public QAbstractButton {
public:
    SendButton()
    {
        setFixedSize(AskComposer::sendSize, AskComposer::sendSize);
        setAccessibleName(q(quorvel::tr("Ask")));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    // refreshSend() calls this at every change of the text, so a repaint is asked for only when
    // the value differs. The exact comparison works because the values are the same two literals
    // each time, 1.0 and 0.4.
    void setDimmed(double opacity)
    {
        if (opacity_ != opacity) {
            opacity_ = opacity;
            update();
        }
    }
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Being disabled is not looked at here: while an answer is under way and text is typed,
        // the button stays fully blue although it takes no click. A press at full opacity is drawn
        // at 0.7.
        painter.setOpacity(isDown() ? opacity_ * 0.7 : opacity_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::blue.in(appearanceOf(this)));
        painter.drawEllipse(QRectF(rect()));
        drawSymbol(painter, QRectF(rect()), "arrow.up", 13, FontWeight::bold, Qt::white);
    }

private:
    double opacity_ = 0.4;
};

// The capsule of the field colour with a thin border that holds the question field.
class FieldCapsule : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(this);
        const QRectF frame(rect());
        // A radius of half the height makes the ends semicircles, 22 at the composer's height of
        // 44.
        shapes::fillBorderedSurface(painter, frame, frame.height() / 2, Theme::field.in(appearance),
                                    Theme::separator.in(appearance), 1);
    }
};

// The question field's colours follow the appearance; a plain line edit would keep the style's.
class QuestionField : public QLineEdit {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        const Appearance appearance = appearanceOf(this);
        // Setting a palette can itself ask for a repaint, so it is done only when the appearance
        // differs from the one last coloured for.
        if (coloredFor_ != static_cast<int>(appearance)) {
            coloredFor_ = static_cast<int>(appearance);
            QPalette colours = palette();
            // The field paints no background of its own, which lets the capsule behind it show
            // through.
            colours.setColor(QPalette::Base, Qt::transparent);
            colours.setColor(QPalette::Text, Theme::label.in(appearance));
            colours.setColor(QPalette::PlaceholderText, Theme::label3.in(appearance));
            colours.setColor(QPalette::Highlight, Theme::blue.in(appearance));
            colours.setColor(QPalette::HighlightedText, Qt::white);
            setPalette(colours);
        }
        QLineEdit::paintEvent(event);
    }

private:
    // Stands for "not coloured yet", so that the first paint sets the palette.
    int coloredFor_ = -1;
};

} // namespace

// The child widgets are made without a parent; the layouts hand them to this widget or to the
// capsule, which then own them. refreshSend() comes last because it reads `field_` and writes to
// `send_`.
AskComposer::AskComposer(const std::vector<std::string>& suggestions, const std::string& footnote,
                         QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* suggestionRow = new QHBoxLayout;
    suggestionRow->setSpacing(8);
    suggestionRow->addStretch(1);
    for (const std::string& suggestion : suggestions) {
        auto* button = new SuggestionButton(q(suggestion));
        // The question is captured by copy, since the caller's list may be gone by the time of a
        // click.
        connect(button, &QAbstractButton::clicked, this, [this, suggestion] { submit(suggestion); });
        suggestionRow->addWidget(button);
        suggestions_.push_back(button);
    }
    suggestionRow->addStretch(1);
    column->addLayout(suggestionRow);

    auto* capsule = new FieldCapsule;
    capsule->setFixedHeight(fieldHeight);
    auto* row = new QHBoxLayout(capsule);
    // The right margin of 7 is (44 - 30) / 2, so the round button has the same gap above, below
    // and at its right.
    row->setContentsMargins(18, 0, 7, 0);
    row->setSpacing(8);
    field_ = new QuestionField;
    field_->setFrame(false);
    field_->setPlaceholderText(q(quorvel::tr("Ask about your Mac")));
    field_->setAccessibleName(q(quorvel::tr("Ask about your Mac")));
    field_->setFont(makeFont(Fonts::bodyLarge));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    row->addWidget(field_, 1);
    auto* send = new SendButton;
    // refreshSend() casts `send_` back to SendButton, so nothing but a SendButton may be stored
    // here.
    send_ = send;
    row->addWidget(send_);
    column->addWidget(capsule);

    footnote_ = new TextLabel(q(footnote), Fonts::caption12, Theme::label3);
    footnote_->setWrapping(true);
    footnote_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the layout ask for the height at the given width, so a footnote that wraps onto more
    // lines gets the room for them.
    policy.setHeightForWidth(true);
    footnote_->setSizePolicy(policy);
    column->addWidget(footnote_);

    // Return is taken at any time; a busy conversation ignores the question and the field is emptied all the
    // same.
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(field_->text().toStdString()); });
    connect(send_, &QAbstractButton::clicked, this, [this] { submit(field_->text().toStdString()); });
    // Also fires for the clear() in submit(), which is how the send button dims again after a
    // question.
    connect(field_, &QLineEdit::textChanged, this, [this] { refreshSend(); });
    refreshSend();
}

void AskComposer::setBusy(bool busy)
{
    // Stored before refreshSend(), which reads it. The field itself stays enabled, so the next
    // question can be typed during the wait.
    busy_ = busy;
    for (QAbstractButton* suggestion : suggestions_)
        suggestion->setEnabled(!busy);
    refreshSend();
}

void AskComposer::focusField()
{
    field_->setFocus(Qt::OtherFocusReason);
}

// The text goes out as it stands, untrimmed and perhaps empty after a bare Return; whoever sets
// `onAsk` decides whether to take it. A suggestion also discards anything typed so far. Without a
// handler the field is still cleared.
void AskComposer::submit(const std::string& question)
{
    if (onAsk)
        onAsk(question);
    field_->clear();
}

void AskComposer::refreshSend()
{
    // Blanks alone give disabled at 0.4; "fans" gives enabled at 1.0, or disabled at 1.0 while
    // busy.
    askScreen::SendButton state = askScreen::sendButton(field_->text().toStdString(), busy_);
    send_->setEnabled(state.enabled);
    static_cast<SendButton*>(send_)->setDimmed(state.opacity);
}

} // namespace quorvel
