/*
 * Builds the fixed-speed slider row and the note under it, and keeps both in step with fan
 * control. State comes in through refresh(), which copies the held share into share_ and the
 * slider. User input goes the other way: a slider change updates share_ and the shown speed, and
 * commit() hands the share to fan control. While the slider is held down, refresh() leaves share_
 * and the slider alone, so a redraw can't pull the knob out of the user's hand.
 */
#include "QuorvelApp/Screens/Heat/FanSpeedControl.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Heat/HeatScreenContent.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// HexArgb writes #AARRGGBB, which keeps the alpha that the default name() format drops, so
// translucent theme colours stay translucent in the style sheet.
QString css(const QColor& colour)
{
    return colour.name(QColor::HexArgb);
}

// A thin track filled in the accent colour up to a round white knob, in the pane's appearance.
QString sliderStyle(Appearance appearance)
{
    // The knob is taller than its 4px groove, so the -7px vertical margin lets it stick out on
    // both sides: 4 + 7 + 7 = 18. Its radius of 9 is half of that, which makes it round. Change
    // these numbers together.
    return QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                          "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
                          "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0; border-radius: 9px;"
                          " background: #ffffff; border: 1px solid %3; }")
        .arg(css(Theme::fill.in(appearance)), css(Theme::blue.in(appearance)), css(Theme::separator.in(appearance)));
}

} // namespace

FanSpeedControl::FanSpeedControl(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    row_ = new QWidget;
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The quorvel:: prefix matters in these members: plain tr would find the one inherited from
    // QObject first.
    row->addWidget(new TextLabel(q(quorvel::tr("Slower")), Fonts::caption12, Theme::label3));
    slider_ = new QSlider(Qt::Horizontal);
    // Slider positions are whole numbers, so the share is stored in thousandths: position 650 is a
    // share of 0.65.
    slider_->setRange(0, steps);
    slider_->setAccessibleName(q(quorvel::tr("Fan speed")));
    row->addWidget(slider_, 1);
    row->addWidget(new TextLabel(q(quorvel::tr("Faster")), Fonts::caption12, Theme::label3));
    target_ = new TextLabel(QString(), Fonts::body13, Theme::label);
    target_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed width keeps the slider from changing length as the speed text changes during a
    // drag.
    target_->setFixedWidth(84);
    row->addWidget(target_);
    column->addWidget(row_);

    note_ = wrappedText(QString(), Fonts::caption12, Theme::orangeText);
    column->addWidget(note_);

    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // share_ follows a drag too, so the release handler below has the final value ready to
        // commit.
        share_ = static_cast<double>(value) / steps;
        showTarget();
        // Keys and clicks on the track change the value without a drag: they hold the new share at once.
        if (!slider_->isSliderDown())
            commit();
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] { commit(); });
}

// Asks for the row's own hidden flag. isVisible() would also be false whenever a parent isn't on
// screen.
bool FanSpeedControl::showsSlider() const
{
    return !row_->isHidden();
}

void FanSpeedControl::refresh(std::optional<std::pair<double, double>> range)
{
    range_ = range;
    const Appearance appearance = appearanceOf(this);
    // styledFor_ starts empty, so the first refresh sets the style. After that the style sheet is
    // parsed again only when the appearance changes.
    if (appearance != styledFor_) {
        styledFor_ = appearance;
        slider_->setStyleSheet(sliderStyle(appearance));
    }
    const FanControl& fans = model_.fans();
    const bool holding = fans.mode().kind == FanControl::Mode::Kind::custom;
    row_->setVisible(holding);
    if (holding && !slider_->isSliderDown()) {
        share_ = fans.mode().share;
        // Without the blocker, setValue() would run the valueChanged handler, which would replace
        // share_ with the slider's rounded value and commit it. A held share of 0.3337 goes to
        // position 334 and would come back as 0.334, so a mere redraw would change the fan speed.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(std::lround(std::clamp(share_, 0.0, 1.0) * steps)));
    }
    showTarget();
    note_->setText(q(fans.note().value_or("")));
    note_->setVisible(fans.note().has_value());
}

// Hides the speed when the range is absent or empty, since a share of such a range says nothing.
// The label's text is then left stale, which doesn't matter while it is hidden.
void FanSpeedControl::showTarget()
{
    const bool known = range_ && range_->first < range_->second;
    target_->setVisible(known);
    if (known)
        target_->setText(q(heatScreen::targetSpeed(range_->first, range_->second, share_)));
}

void FanSpeedControl::commit()
{
    // Pressing and releasing the knob without moving it ends here too. Comparing with the current
    // mode stops that from setting the same speed again.
    FanControl& fans = model_.fans();
    if (fans.mode() == FanControl::Mode::custom(share_))
        return;
    // The callback captures the model rather than this widget, so it doesn't depend on the widget
    // still existing when it is called. The model has to outlive it.
    AppModel* model = &model_;
    fans.set(FanControl::Mode::custom(share_), [model] { return model->fanContext(); });
}

} // namespace quorvel
