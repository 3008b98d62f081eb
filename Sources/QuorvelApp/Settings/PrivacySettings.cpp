/*
 * Builds the Privacy page once in the constructor, then rewrites two captions, history and own
 * cost, each time the model announces a new snapshot. The page is a column of three groups:
 * network calls, data kept here and permissions. follow() takes its figures from the model and its
 * wording from SettingsText; historySize_ is measured by the constructor and deleteHistory() and
 * shown by follow(). The context must carry a model that has a guide, since both are dereferenced
 * directly, while the history store and the helper may be null.
 */
#include "QuorvelApp/Settings/PrivacySettings.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Settings/SettingRow.hpp"
#include "QuorvelApp/Settings/SettingsPage.hpp"
#include "QuorvelApp/Settings/SettingsText.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

using namespace settingsPage;

namespace {

// Gives the light and the dark variant the same colour, for icon tints that do not change with the
// appearance.
constexpr DynamicColor fixed(int r, int g, int b)
{
    return DynamicColor{Theme::rgb(r, g, b), Theme::rgb(r, g, b)};
}

// Fills SettingRowLook by position: the two flags in the middle are filledSymbol (true) and
// paneGlyph (false). Reordering the struct's bool fields would still compile but swap their
// meaning here.
SettingRowLook filled(std::string title, std::optional<std::string> caption, std::string symbol, DynamicColor tint,
                      bool isFirst)
{
    return SettingRowLook{std::move(title), std::move(caption), std::move(symbol), tint, true, false, isFirst};
}

// The blue square with the lock at the head of the page.
class LockSquare : public QWidget {
public:
    LockSquare() { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(0, 0, 40, 40), 10, 10);
        // The blue is resolved while painting, so a repaint after a change of appearance picks the
        // matching variant; the lock stays white in both.
        painter.fillPath(square, Theme::blue.in(appearanceOf(this)));
        drawSymbol(painter, QRectF(0, 0, 40, 40), "lock.fill", 16, FontWeight::medium, QColor(Qt::white));
    }
};

// Returned without a parent; the page's column takes ownership when the widget is added.
QWidget* header()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new LockSquare, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* title = new TextLabel(q(quorvel::tr("Everything stays on this Mac.")), FontStyle{18, FontWeight::bold}, Theme::label);
    title->setTracking(-0.3);
    lines->addWidget(title);
    lines->addWidget(wrappedText(q(quorvel::tr("The calls listed here are the only ones Quorvel makes over the network.")),
                                 Fonts::body13, Theme::label3));
    // Stretch 1 gives the text all the width left beside the square, which the wrapped sentence
    // needs to break late.
    row->addLayout(lines, 1);
    return holder;
}

QWidget* word(const std::string& text, Tone tone)
{
    return new StatusWord(q(text), tone, 12);
}

} // namespace

PrivacySettings::PrivacySettings(SettingsContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    AppModel& model = *context_.model;
    // Measured before follow() runs below, which puts this figure in the caption. Without a store
    // it stays 0.
    if (model.history())
        historySize_ = model.history()->sizeBytes();

    QVBoxLayout* page = column(this);
    page->addWidget(header());

    // tr is qualified because inside a QObject class the plain name finds QObject::tr, which
    // returns a QString and not the std::string used here.
    page->addWidget(heading(quorvel::tr("Network calls")));
    auto* network = new GroupList;
    auto* updateSwitch = toggle(false, quorvel::tr("Update check"), [](bool) {});
    // Without an updater the switch is greyed out and the caption says that no call is made, so
    // both depend on the same flag.
    updateSwitch->setEnabled(context_.hasUpdater);
    network->addRow(new SettingRow(filled(quorvel::tr("Update check"),
                                          context_.hasUpdater
                                              ? quorvel::tr("quorvel.app · once a day")
                                              : quorvel::tr("quorvel.app · not set up in this build, so no call is made"),
                                          "globe", Theme::blue, true),
                                   updateSwitch));
    page->addWidget(network);
    page->addWidget(wrappedText(q(quorvel::tr("No analytics. No account. No crash reports unless you send one yourself.")),
                                Fonts::caption12, Theme::label3));

    page->addWidget(heading(quorvel::tr("On this Mac")));
    auto* onThisMac = new GroupList;
    // The empty string is a present caption, not a missing one, so the line under the title is
    // shown from the start; follow() fills in its text.
    history_ = new SettingRow(filled(quorvel::tr("History"), std::string(), "clock.arrow.circlepath", fixed(88, 86, 214), true),
                              button(quorvel::tr("Delete History\u2026"), CapsuleButtonStyle::Kind::secondary,
                                     CapsuleButtonStyle::Size::regular, [this] {
                                         context_.model->confirm(
                                             quorvel::tr("Delete all history?"),
                                             quorvel::tr("Everything Quorvel has recorded about your Mac is removed, including "
                                                "the days from before you installed it. This can't be undone."),
                                             quorvel::tr("Delete History"), true, [this] { deleteHistory(); });
                                     }));
    onThisMac->addRow(history_);
    // The guide's count and date are read once, while the page is built; follow() does not touch
    // this row.
    const ProcessGuide& guide = *model.guide();
    onThisMac->addRow(new SettingRow(
        filled(quorvel::tr("Process guide"),
               trf("%lld processes explained · written %@", static_cast<long long>(guide.entries().size()),
                   guide.updated()),
               "book.closed.fill", fixed(48, 176, 199), false),
        new TextLabel(q(quorvel::tr("Updates with the app")), Fonts::caption12, Theme::label3)));
    // No trailing control: this row just reports, and its caption comes from follow().
    cost_ = new SettingRow(filled(quorvel::tr("Quorvel's own cost"), std::string(), "gauge.with.dots.needle.33percent",
                                  Theme::green, false),
                           nullptr);
    onThisMac->addRow(cost_);
    page->addWidget(onThisMac);

    page->addWidget(heading(quorvel::tr("Permissions")));
    auto* permissions = new GroupList;
    // Linux asks no permission for listening to sound or for reading files, so the page names none: the
    // helper is the one thing the user grants.
    const HelperClient::State helperState =
        context_.helper ? context_.helper->state() : HelperClient::State{};
    // Without a helper client the default-constructed state decides the caption and the word. The
    // tone is ok for a running helper and mute for any other state.
    helper_ = new SettingRow(filled(quorvel::tr("Full System Metrics helper"), SettingsText::helperCaption(helperState),
                                    "checkmark.shield.fill", Theme::blue, true),
                             word(SettingsText::helperWord(helperState),
                                  helperState.kind == HelperClient::State::Kind::running ? Tone::ok : Tone::mute));
    permissions->addRow(helper_);
    page->addWidget(permissions);

    // Must come after history_ and cost_ are assigned, because follow() dereferences both. Calling
    // it here fills the captions without waiting for the first snapshot.
    follow();
    // Passing this as the context object ends the connection when the page is destroyed.
    connect(&model, &AppModel::snapshotChanged, this, [this] { follow(); });
}

// Runs on each snapshot, so it uses the stored historySize_ instead of measuring the store again;
// the oldest record is asked for each time.
void PrivacySettings::follow()
{
    AppModel& model = *context_.model;
    HistoryStore* store = model.history();
    // The store is tested before it is asked for its oldest record; a null store passes nullopt,
    // which leads to the "Nothing recorded yet" caption.
    history_->setCaption(SettingsText::historyCaption(store != nullptr, store ? store->oldestRecord() : std::nullopt,
                                                      historySize_, context_.timeZone));
    const SelfCost& cost = model.snapshot().selfCost;
    cost_->setCaption(SettingsText::ownCost(model.services().clock->now() - model.startedAt(), cost.cpuOfOneCore,
                                            cost.footprint));
}

void PrivacySettings::deleteHistory()
{
    AppModel& model = *context_.model;
    HistoryStore* store = model.history();
    if (store) {
        // A returned value means failure. Leaving here keeps historySize_ and the captions as they
        // were, so the page does not claim an empty history.
        if (const auto failure = store->deleteAll()) {
            model.showToast(quorvel::tr("History couldn't be deleted."));
            return;
        }
        // Asked again rather than set to 0, since the store itself knows what size it has after
        // the deletion.
        historySize_ = store->sizeBytes();
    } else {
        // With no store there is nothing to delete, and this still ends in the success toast.
        historySize_ = 0;
    }
    model.showToast(quorvel::tr("History deleted"));
    // Refreshes the caption at once instead of at the next snapshot.
    follow();
}

} // namespace quorvel
