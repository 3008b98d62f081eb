/*
 * Shows the fan mode in a section header and switches between automatic control and the curve.
 * refresh() is the entry point: it rebuilds the header and picker if the number of options
 * changed, then sets the caption and selection from fan control. Nothing is shown before the first
 * refresh().
 */
#include "QuorvelApp/Screens/Heat/FanModeHeader.hpp"

#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Heat/HeatScreenContent.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

constexpr int automaticOption = 0;
constexpr int customOption = 1;

} // namespace

FanModeHeader::FanModeHeader(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void FanModeHeader::refresh(bool hasFans, bool canOffer)
{
    // Must come first: it creates header_ and picker_, which are null until then.
    rebuild(canOffer);
    FanControl& fans = model_.fans();
    header_->setCaption(q(heatScreen::modeCaption(fans.mode(), fans.activity(), hasFans)));
    // While fan control is not offered but the fans are still held, "Custom" is not there to highlight.
    picker_->setSelection(heatScreen::customSelected(fans.mode()) ? customOption : automaticOption);
}

void FanModeHeader::rebuild(bool canOffer)
{
    const int options = canOffer ? 2 : 1;
    // The initial -1 matches no count, so the first call always builds.
    if (options == offered_)
        return;
    offered_ = options;
    std::vector<SegmentedPicker::Option> choices{{automaticOption, q(quorvel::tr("Automatic"))}};
    if (canOffer)
        choices.push_back({customOption, q(quorvel::tr("Custom"))});
    picker_ = new SegmentedPicker(std::move(choices), automaticOption);
    picker_->setOnSelect([this](const QVariant& value) {
        FanControl& fans = model_.fans();
        const bool custom = value.toInt() == customOption;
        // Picking the mode already in force does not set it again.
        if (custom == heatScreen::customSelected(fans.mode()))
            return;
        AppModel* model = &model_;
        // The callback captures the model, not this widget, so it does not depend on the header's
        // lifetime.
        fans.set(custom ? FanControl::Mode::curve() : FanControl::Mode::automatic(),
                 [model] { return model->fanContext(); });
    });
    auto* header = new SectionHeader(q(quorvel::tr("Fans")), QString(), picker_);
    if (header_) {
        layout()->replaceWidget(header_, header);
        // Replacing takes the old header out of the layout but leaves it visible, so it is hidden
        // until the event loop deletes it.
        header_->hide();
        header_->deleteLater();
    } else {
        layout()->addWidget(header);
    }
    // A rebuild replaces both objects, so callers should not keep what header() and picker()
    // returned earlier.
    header_ = header;
}

} // namespace quorvel
