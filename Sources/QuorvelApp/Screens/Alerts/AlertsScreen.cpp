/*
 * Shows recent alerts on the left, and the alert rules and delivery settings on the right, as
 * three sections built from AppModel. Clicks go to the model and not to the widgets; the model's
 * change signals then have the matching section rebuilt from scratch by its build method. Because
 * rows are replaced rather than updated, their handlers hold copies of the alert or rule they were
 * built for. The Focus state is the exception: readFocus() loads it separately, stores it in
 * focus_ and has the delivery section rebuilt when the answer arrives.
 */
#include "QuorvelApp/Screens/Alerts/AlertsScreen.hpp"

#include "QuorvelApp/Alerts/AlertDeliveryTitle.hpp"
#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/ClearScrollArea.hpp"
#include "QuorvelApp/Design/InlinePopUp.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Design/ToolbarButton.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Alerts/AlertsScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The small filled circle before an unread alert's title.
class UnreadDot : public QWidget {
public:
    UnreadDot() { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the dot.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::blue.in(appearanceOf(this)));
        painter.drawEllipse(QRectF(rect()));
    }
};

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A section title 10 points above its list.
QWidget* section(const std::string& title, QWidget* list)
{
    auto* block = new QWidget;
    QVBoxLayout* layout = column(block, 10);
    // An empty title adds no label, so the list starts at the top without a gap.
    if (!title.empty())
        layout->addWidget(new TextLabel(q(title), Fonts::sectionTitle, Theme::label));
    layout->addWidget(list);
    return block;
}

// The position is set before the caller can connect anything, so building a row never looks like a
// click or a change.
ToggleSwitch* makeSwitch(const std::string& label, bool on, bool enabled)
{
    auto* toggle = new ToggleSwitch(Theme::blue, q(label));
    toggle->setChecked(on);
    toggle->setEnabled(enabled);
    return toggle;
}

// A rules or delivery row: items centred, at least 44 high, a hairline from 16 points unless it is first.
GroupRow* settingRow(bool isFirst, int extraPadding = 0)
{
    auto* row = new GroupRow(isFirst, 16);
    row->content()->setContentsMargins(16, extraPadding, 16, extraPadding);
    row->content()->setSpacing(8);
    // A row's own alignment would size it to its one-line hint; items are centred one by one instead, so a
    // wrapped caption makes the row taller.
    row->content()->setAlignment(Qt::Alignment());
    // A minimum and not a fixed height, so a row with a second or wrapped line can grow past 44.
    row->setMinimumHeight(44);
    return row;
}

bool hungFlagOn()
{
    return FeatureFlags::shared().isOn(FeatureFlag::skylightHung);
}

} // namespace

AlertsScreen::AlertsScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), recent_(nullptr), rules_(nullptr), delivery_(nullptr),
      focusLoad_(loadRunner(model), loadExecutor(model))
{
    // The order below matters: the layouts come first, then the section bodies that point into
    // them, then the first build of each section, and the model's signals and the Focus read last,
    // when everything their handlers touch exists.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pane_ = new Pane(q(quorvel::tr("Alerts")));
    outer->addWidget(pane_);
    markAll_ = new ToolbarButton("", q(quorvel::tr("Mark All as Read")), false);
    connect(markAll_, &QAbstractButton::clicked, this, [this] { model_.markAllAlertsRead(); });
    pane_->tools()->addWidget(markAll_);

    auto* content = new QWidget;
    QVBoxLayout* stack = column(content, 22);
    // Replaces the zero margins that column() sets.
    stack->setContentsMargins(24, 6, 28, 24);

    auto* intro = new QWidget;
    QVBoxLayout* introLines = column(intro, 6);
    auto* headline = new TextLabel(q(quorvel::tr("Quorvel speaks up before your Mac slows down.")),
                                   FontStyle{20, FontWeight::bold}, Theme::label);
    headline->setTracking(-0.36);
    headline->setAccessibleDescription(QStringLiteral("heading"));
    introLines->addWidget(headline);
    introLines->addWidget(wrappedText(q(quorvel::tr("Every alert says what's wrong and gives you a way to fix it.")),
                                      Fonts::bodyLarge, Theme::label2));
    stack->addWidget(intro);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    // Each column ends in a stretch rather than being aligned to the top, so wrapped lines get their height.
    auto* left = new QWidget;
    QVBoxLayout* leftColumn = column(left, 0);
    auto* recentSlot = new QVBoxLayout;
    leftColumn->addLayout(recentSlot);
    leftColumn->addStretch(1);
    // The body was made with a null slot in the initializer list, as this layout did not exist
    // yet; it needs the real one before replace() is called below.
    recent_ = SectionBody(recentSlot);
    auto* right = new QWidget;
    QVBoxLayout* rightColumn = column(right, 16);
    auto* rulesSlot = new QVBoxLayout;
    auto* deliverySlot = new QVBoxLayout;
    rightColumn->addLayout(rulesSlot);
    rightColumn->addLayout(deliverySlot);
    rightColumn->addStretch(1);
    rules_ = SectionBody(rulesSlot);
    delivery_ = SectionBody(deliverySlot);
    // Equal stretch factors divide the spare width evenly between the two columns.
    columns->addWidget(left, 1);
    columns->addWidget(right, 1);
    stack->addLayout(columns);
    stack->addStretch(1);

    auto* scroll = clearScrollArea(content);
    pane_->content()->addWidget(scroll, 1);

    recent_.replace(buildRecent());
    rules_.replace(buildRules());
    delivery_.replace(buildDelivery());
    refreshHeader();
    // Records the starting position, so that a later change to another delivery setting is not
    // mistaken for pausing being turned on.
    pauseShown_ = model_.pauseDuringFocus();

    // The header is brought up to date at once, while the list goes through scheduleRefresh(): the
    // change may have been started by a button inside one of the rows that are about to be
    // replaced.
    connect(&model_, &AppModel::alertsChanged, this, [this] {
        refreshHeader();
        recent_.scheduleRefresh(this, [this] { recent_.replace(buildRecent()); });
    });
    connect(&model_, &AppModel::rulesChanged, this,
            [this] { rules_.scheduleRefresh(this, [this] { rules_.replace(buildRules()); }); });
    connect(&model_, &AppModel::alertSettingsChanged, this, [this] {
        // Turning pausing on reads the state anew: it may have changed since the screen opened.
        if (model_.pauseDuringFocus() && !pauseShown_)
            readFocus();
        // Updated after the test above, which needs the previous position. Going from off to on
        // reads the state; changing the sound while pausing stays on finds pauseShown_ already
        // true and does not.
        pauseShown_ = model_.pauseDuringFocus();
        delivery_.scheduleRefresh(this, [this] { delivery_.replace(buildDelivery()); });
    });
    // The delivery section was already built without a Focus state; this first read fills it in.
    readFocus();
}

void AlertsScreen::refreshHeader()
{
    // One count feeds both the subtitle and the button, so they cannot disagree; at zero there is
    // nothing to mark and the button is disabled.
    const int unread = model_.unreadAlerts();
    pane_->setSubtitle(q(alertsScreen::subtitle(unread)));
    markAll_->setEnabled(unread != 0);
}

void AlertsScreen::readFocus()
{
    // The pointer is fetched here, so the reading function captures just that and nothing of the
    // screen. Without a Focus service it answers unreadable, and the callback below still runs the
    // same way.
    FocusStatus* status = model_.services().focus;
    focusLoad_.restart(
        "focus", [status] { return status ? status->state() : FocusState::unreadable; },
        [this](FocusState state) {
            // Stored before the refresh is scheduled, because buildDelivery() reads focus_.
            focus_ = state;
            delivery_.scheduleRefresh(this, [this] { delivery_.replace(buildDelivery()); });
        });
}

QWidget* AlertsScreen::buildRecent()
{
    auto* list = new GroupList;
    const std::vector<AlertEvent> newest = alertsScreen::recent(model_.alerts());
    // With no alerts a single placeholder row stands in the list, and the loop below adds nothing.
    if (newest.empty()) {
        auto* row = new GroupRow(true, 52);
        row->content()->addWidget(new SymbolView("bell.slash", 15, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
        const std::string text = quorvel::tr("No alerts yet. That's a good sign.");
        row->content()->addWidget(wrappedText(q(text), Fonts::body13, Theme::label2), 1);
        row->setAccessibleName(q(text));
        list->addRow(row);
    }
    for (std::size_t i = 0; i < newest.size(); ++i)
        list->addRow(buildAlertRow(newest[i], i == 0));
    return section(quorvel::tr("Recent"), list);
}

QWidget* AlertsScreen::buildAlertRow(const AlertEvent& event, bool isFirst)
{
    // This one flag decides the whole look of the row: a read alert has a dimmed icon, a regular
    // grey title, no dot and no buttons.
    const bool unread = !event.isRead;
    auto* row = new GroupRow(isFirst, 54);
    QHBoxLayout* items = row->content();
    items->setContentsMargins(16, 12, 16, 12);
    items->setSpacing(12);
    items->setAlignment(Qt::AlignTop);

    auto* icon = new AppIcon(event.bundlePath, !event.bundlePath, 26);
    if (!unread) {
        // Setting the effect makes the icon its owner, so it goes away with the row.
        auto* dim = new QGraphicsOpacityEffect(icon);
        dim->setOpacity(0.7);
        icon->setGraphicsEffect(dim);
    }
    items->addWidget(icon, 0, Qt::AlignTop);

    auto* lines = new QWidget;
    QVBoxLayout* text = column(lines, 3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    if (unread)
        titleLine->addWidget(new UnreadDot, 0, Qt::AlignVCenter);
    titleLine->addWidget(new TextLabel(q(event.title),
                                       FontStyle{13, unread ? FontWeight::semibold : FontWeight::regular},
                                       unread ? Theme::label : Theme::label3),
                         1);
    text->addLayout(titleLine);
    text->addWidget(new TextLabel(q(alertsScreen::caption(event)), Fonts::caption12, Theme::label3));
    if (unread) {
        auto* buttons = new QHBoxLayout;
        // The 6 points on top add to the column's spacing of 3, which puts the buttons 9 points
        // below the caption.
        buttons->setContentsMargins(0, 6, 0, 0);
        buttons->setSpacing(8);
        const CapsuleButtonStyle style{CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::regular};
        if (event.actionTitle) {
            auto* act = new CapsuleButton(q(*event.actionTitle), style);
            // The alert is captured by value: the reference leads into the list made in
            // buildRecent(), which is gone long before the button is clicked.
            connect(act, &QAbstractButton::clicked, this, [this, event] { model_.act(event); });
            buttons->addWidget(act);
        }
        // Offered for every unread alert, also when it has no action of its own.
        auto* ignore = new CapsuleButton(q(quorvel::tr("Ignore")), style);
        ignore->setToolTip(q(quorvel::tr("Quorvel stays quiet about this for two hours.")));
        connect(ignore, &QAbstractButton::clicked, this, [this, event] { model_.ignore(event); });
        buttons->addWidget(ignore);
        buttons->addStretch(1);
        text->addLayout(buttons);
    }
    items->addWidget(lines, 1);
    items->addSpacing(8);

    FontStyle whenFont = Fonts::caption12;
    // Digits of equal width keep the times lined up from row to row.
    whenFont.tabularDigits = true;
    const AppServices& services = model_.services();
    // The text is worked out against the clock at this moment and stays as it is until the list is
    // next rebuilt.
    items->addWidget(
        new TextLabel(q(alertsScreen::when(event.at, services.clock->now(), *services.calendar)), whenFont,
                      Theme::label3),
        0, Qt::AlignTop);
    return row;
}

QWidget* AlertsScreen::buildRules()
{
    auto* list = new GroupList;
    const std::vector<AlertRule>& rules = model_.rules();
    for (std::size_t i = 0; i < rules.size(); ++i)
        list->addRow(buildRuleRow(rules[i], i == 0));
    return section(quorvel::tr("Tell me when\u2026"), list);
}

QWidget* AlertsScreen::buildRuleRow(const AlertRule& rule, bool isFirst)
{
    // Availability depends on the rule and on the feature flag, which is read again for each row
    // built. An unavailable rule stays in the list, but with dim words and a disabled switch.
    const bool available = alertsScreen::isAvailable(rule.id, hungFlagOn());
    const DynamicColor ink = available ? Theme::label : Theme::label3;
    GroupRow* row = settingRow(isFirst);
    QHBoxLayout* items = row->content();
    const std::optional<std::string> note = alertsScreen::unavailableNote(rule.id, available);
    // The sentence is laid out part by part from left to right: plain words become a label and a
    // menu becomes a pop-up, so a sentence of words, menu, words gives three widgets in that
    // order.
    for (const alertsScreen::SentencePart& part : alertsScreen::sentence(rule.id)) {
        if (!part.menu) {
            auto* words = new TextLabel(q(part.text), Fonts::body13, ink);
            if (!note) {
                items->addWidget(words);
                continue;
            }
            auto* stacked = new QWidget;
            QVBoxLayout* lines = column(stacked, 1);
            // The stretches above and below keep the words and their note together in the middle
            // of the row's height.
            lines->addStretch(1);
            lines->addWidget(words);
            lines->addWidget(new TextLabel(q(*note), Fonts::caption12, ink));
            lines->addStretch(1);
            items->addWidget(stacked);
            continue;
        }
        // Copied because the parts live only as long as this loop, while the pop-up's choices use
        // the menu later.
        const alertsScreen::RuleMenu menu = *part.menu;
        std::vector<InlinePopUpItem> choices;
        // Titles and values are paired by index below, so there must be at least one title for
        // each value.
        const std::vector<std::string> titles = alertsScreen::itemTitles(menu);
        for (std::size_t i = 0; i < menu.values.size(); ++i) {
            const double value = menu.values[i];
            // The choice is applied to the rule as it was when this row was built. The handler
            // does not change the pop-up itself; the row made after rulesChanged shows the new
            // title.
            choices.push_back({q(titles[i]), [this, rule, menu, value] {
                                   model_.update(alertsScreen::choosing(rule, menu, value));
                               }});
        }
        items->addWidget(new InlinePopUp(q(alertsScreen::menuTitle(rule, menu)), std::move(choices)));
    }
    items->addStretch(1);
    items->addSpacing(8);
    ToggleSwitch* toggle =
        makeSwitch(alertsScreen::label(rule.id), alertsScreen::switchShowsOn(rule, available), available);
    // This listens to clicked and not toggled, since setChecked() inside the handler would emit
    // toggled again but does not emit clicked.
    connect(toggle, &QAbstractButton::clicked, this, [this, rule, toggle] {
        // The switch shows the model's state: the rebuilt row shows what the change left.
        AlertRule changed = rule;
        changed.enabled = !rule.enabled;
        // For a rule that is off, the click has already moved the switch to on; this puts it back
        // to off, the model is given enabled = true, and the rebuilt row shows on. It comes before
        // update() so that the switch is touched while its row is still in place.
        toggle->setChecked(rule.enabled);
        model_.update(changed);
    });
    items->addWidget(toggle);
    return row;
}

QWidget* AlertsScreen::buildDelivery()
{
    auto* list = new GroupList;

    GroupRow* how = settingRow(true);
    how->content()->addWidget(new TextLabel(q(quorvel::tr("Show alerts as")), Fonts::body13, Theme::label));
    how->content()->addStretch(1);
    std::vector<InlinePopUpItem> deliveries;
    // Each handler keeps its own copy of the loop's value. It only informs the model; the title of
    // the pop-up follows when the section is rebuilt.
    for (AlertDelivery delivery : {AlertDelivery::notch, AlertDelivery::notificationCenter})
        deliveries.push_back({q(AlertDeliveryTitle::title(delivery)),
                              [this, delivery] { model_.setAlertDelivery(delivery); }});
    how->content()->addWidget(
        new InlinePopUp(q(AlertDeliveryTitle::title(model_.alertDelivery())), std::move(deliveries)));
    list->addRow(how);

    GroupRow* sound = settingRow(false);
    const std::string soundTitle = quorvel::tr("Play a sound");
    sound->content()->addWidget(new TextLabel(q(soundTitle), Fonts::body13, Theme::label));
    sound->content()->addStretch(1);
    ToggleSwitch* soundSwitch = makeSwitch(soundTitle, model_.alertSound(), true);
    // Unlike the rule switches, this one keeps the position the click gave it and passes that
    // position on.
    connect(soundSwitch, &QAbstractButton::clicked, this, [this](bool on) { model_.setAlertSound(on); });
    sound->content()->addWidget(soundSwitch);
    list->addRow(sound);

    // The extra 8 points above and below leave room for the note that may stand under the title.
    GroupRow* focus = settingRow(false, 8);
    const bool pause = model_.pauseDuringFocus();
    // Until the first read is back nothing is claimed either way.
    const alertsScreen::FocusAuthorization authorization =
        focus_ ? alertsScreen::authorization(*focus_) : alertsScreen::FocusAuthorization::authorized;
    auto* labels = new QWidget;
    QVBoxLayout* lines = column(labels, 1);
    const std::string focusTitle = quorvel::tr("Pause during Focus");
    lines->addWidget(new TextLabel(q(focusTitle), Fonts::body13, Theme::label));
    if (std::optional<std::string> note = alertsScreen::focusNote(pause, authorization))
        lines->addWidget(wrappedText(q(*note), Fonts::caption12, Theme::label3));
    focus->content()->addWidget(labels, 1, Qt::AlignVCenter);
    if (alertsScreen::showsAllow(pause, authorization)) {
        auto* allow = new CapsuleButton(q(quorvel::tr("Allow\u2026")),
                                        {CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::small});
        // The button's whole effect is a new read of the Focus state; the rebuild that follows
        // decides again whether the note and this button are shown.
        connect(allow, &QAbstractButton::clicked, this, [this] { readFocus(); });
        focus->content()->addWidget(allow, 0, Qt::AlignVCenter);
    }
    ToggleSwitch* pauseSwitch = makeSwitch(focusTitle, pause, true);
    connect(pauseSwitch, &QAbstractButton::clicked, this, [this](bool on) { model_.setPauseDuringFocus(on); });
    focus->content()->addWidget(pauseSwitch, 0, Qt::AlignVCenter);
    list->addRow(focus);
    // Returned without section(), so this group has no title above it.
    return list;
}

} // namespace quorvel
