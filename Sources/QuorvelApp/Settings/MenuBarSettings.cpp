/*
 * Chooses what appears in the menu bar and draws a small picture of the result. A change to a
 * control is stored first; then the model is told that the menu bar changed and the preview is
 * repainted. The preview keeps no copy of its own: each paint reads the latest sample, the verdict
 * and the readout settings through references, so both objects must outlive it. New samples reach
 * the page through follow(), which also updates the captions of readouts that this computer
 * doesn't report.
 */
#include "QuorvelApp/Settings/MenuBarSettings.hpp"

#include "Platform/Settings/SettingKeys.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/InlinePopUp.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/MenuBar/PaneGlyph.hpp"
#include "QuorvelApp/MenuBar/ReadoutKind.hpp"
#include "QuorvelApp/MenuBar/ReadoutSettings.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Settings/SettingRow.hpp"
#include "QuorvelApp/Settings/SettingsPage.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

using namespace settingsPage;

namespace {

// The return after the switch serves a value outside the enumeration; each kind listed here has
// its own symbol.
std::string symbolOf(ReadoutKind kind)
{
    switch (kind) {
    case ReadoutKind::cpu:
        return "cpu";
    case ReadoutKind::memory:
        return "memorychip";
    case ReadoutKind::temperature:
        return "thermometer.medium";
    case ReadoutKind::fans:
        return "fan";
    case ReadoutKind::network:
        return "arrow.up.arrow.down";
    case ReadoutKind::battery:
        return "battery.75percent";
    case ReadoutKind::graphics:
        return "rectangle.3.group";
    }
    return "cpu";
}

} // namespace

MenuBarPreview::MenuBarPreview(AppModel& model, ReadoutSettings& readouts, QWidget* parent)
    : QWidget(parent), model_(model), readouts_(readouts)
{
    setFixedHeight(31);
    setAccessibleName(QString::fromStdString(quorvel::tr("Menu bar preview")));
}

void MenuBarPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    // Set before anything is drawn, so the background and whatever runs past the left edge are cut
    // to the rounded strip.
    painter.setClipPath(clip);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, QColor(46, 94, 143));
    gradient.setColorAt(0.5, QColor(108, 155, 184));
    gradient.setColorAt(1, QColor(233, 184, 151));
    painter.fillRect(rect(), gradient);

    // Laid out from the trailing end: the clock, then the readouts, then the glyph, 14 apart.
    double x = width() - 12;
    const double middle = height() / 2.0;
    auto placeText = [&](const QString& text, const QFont& font, const QColor& color) {
        painter.setFont(font);
        const double w = QFontMetricsF(font).horizontalAdvance(text);
        x -= w;
        painter.setPen(color);
        // The extra unit of width keeps rounding from cutting off the last character; x itself
        // moves by the measured width.
        painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x -= 14;
    };
    // The time is read at each paint, so the clock moves on when the strip is repainted and has no
    // timer of its own.
    const QString clock =
        QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("ddd ")) +
        QLocale().toString(QDateTime::currentDateTime().time(), QLocale::ShortFormat);
    placeText(clock, systemFont(12, FontWeight::medium), QColor(255, 255, 255, 178));

    // Before the first sample an empty one stands in, so the strip can be painted at once.
    const SystemSample sample = model_.latest() ? model_.latest()->snapshot.system : SystemSample();
    const std::vector<ReadoutKind>& kinds = readouts_.enabled();
    // Walks backwards because drawing runs from right to left; the readouts then read from left to
    // right in the order of enabled().
    for (auto kind = kinds.rbegin(); kind != kinds.rend(); ++kind) {
        const std::optional<Reading> reading = readouts::reading(*kind, sample);
        // A readout without a value takes no space at all, not even the gap, whichever style it
        // has.
        if (!reading)
            continue;
        if (readouts_.style(*kind) == ReadoutStyle::graph) {
            x -= 16;
            drawSymbol(painter, QRectF(x, middle - 8, 16, 16), "chart.xyaxis.line", 12, FontWeight::regular,
                       QColor(Qt::white));
            x -= 14;
        } else {
            placeText(QString::fromStdString(reading->text), systemFont(12, FontWeight::medium), QColor(Qt::white));
        }
    }
    if (readouts_.showStatusIcon()) {
        const PaneGlyph::Light light = PaneGlyph::lightFor(model_.verdict().state);
        // The image is made for the screen's pixel ratio, so it stays sharp when drawn into a
        // rectangle measured in points.
        const QImage glyph = light == PaneGlyph::Light::quiet ? PaneGlyph::quiet(true, devicePixelRatioF())
                                                              : PaneGlyph::lit(light, true, devicePixelRatioF());
        x -= PaneGlyph::points;
        painter.drawImage(QRectF(x, middle - PaneGlyph::points / 2, PaneGlyph::points, PaneGlyph::points), glyph);
    }
}

std::optional<std::string> MenuBarSettings::caption(ReadoutKind kind, const SystemSample& sample, bool hasData)
{
    // A missing reading says something about the computer only once there is data. Before that no
    // caption is given, or each readout would briefly be called unsupported.
    if (hasData && !readouts::reading(kind, sample))
        return quorvel::tr("This Mac doesn't report it");
    return std::nullopt;
}

MenuBarSettings::MenuBarSettings(SettingsContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    AppModel& model = *context_.model;
    // This local doesn't hide the namespace of the same name: a name before :: is looked up among
    // namespaces and types, so readouts::allKinds() below still works.
    ReadoutSettings& readouts = *context_.readouts;
    QVBoxLayout* page = column(this);
    page->addWidget(new TextLabel(q(quorvel::tr("Preview")), Fonts::caption12, Theme::label3));
    preview_ = new MenuBarPreview(model, readouts);
    page->addWidget(preview_);
    page->addWidget(heading(quorvel::tr("Show in the menu bar")));

    auto* list = new GroupList;
    // The handlers below copy this lambda, because they run long after the constructor has
    // returned. It must be called after the setting is written, since the repaint reads the new
    // value.
    auto changed = [this] {
        context_.model->menuBarChanged();
        preview_->update();
    };
    list->addRow(new SettingRow(
        SettingRowLook{quorvel::tr("Status icon"), quorvel::tr("Shows a dot when something needs a look"), "square.on.square",
                       Theme::blue, false, true, true},
        toggle(readouts.showStatusIcon(), quorvel::tr("Status icon"), [this, changed](bool on) {
            SettingKeys::statusIconShow.write(*context_.settings, on);
            changed();
        })));
    for (ReadoutKind kind : readouts::allKinds()) {
        // The menu is made empty because its items need the pointer to it; the real title and
        // items are set once they exist.
        auto* style = new InlinePopUp(QString(), {});
        std::vector<InlinePopUpItem> items;
        for (ReadoutStyle choice : {ReadoutStyle::text, ReadoutStyle::graph})
            items.push_back({q(readouts::title(choice)), [this, style, kind, choice, changed] {
                                 context_.readouts->setStyle(choice, kind);
                                 // Changes the title and passes the same items back, so the menu
                                 // still offers both styles. The new title can have another width,
                                 // so the layout is then told to measure again.
                                 style->setContent(q(readouts::title(choice)), style->items());
                                 style->updateGeometry();
                                 changed();
                             }});
        style->setContent(q(readouts::title(readouts.style(kind))), std::move(items));
        auto* on = toggle(readouts.isOn(kind), readouts::title(kind), [this, kind, changed](bool value) {
            context_.readouts->setOn(value, kind);
            changed();
        });
        auto* row = new SettingRow(SettingRowLook{readouts::title(kind), std::nullopt, symbolOf(kind), Theme::blue,
                                                  false, false, false},
                                   pair(style, on, 10));
        // Kept so that follow() can find the row for each kind; the rows themselves belong to the
        // list.
        rows_.emplace_back(kind, row);
        list->addRow(row);
    }
    page->addWidget(list);
    page->addWidget(new TextLabel(q(quorvel::tr("Hold \u2318 and drag a readout in the menu bar to move it.")), Fonts::caption12,
                                  Theme::label3));
    // Fills the captions once by hand, as the signals connected below report only later changes.
    follow();
    connect(&model, &AppModel::snapshotChanged, this, [this] { follow(); });
    // The captions don't depend on the verdict, so the preview alone is repainted for its glyph.
    connect(&model, &AppModel::verdictChanged, preview_, [this] { preview_->update(); });
    connect(&model, &AppModel::hasDataChanged, this, [this] { follow(); });
}

void MenuBarSettings::follow()
{
    const AppModel& model = *context_.model;
    const SystemSample sample = model.latest() ? model.latest()->snapshot.system : SystemSample();
    // Each row is set each time, also to no caption, so a note disappears once its reading
    // arrives.
    for (auto& [kind, row] : rows_)
        row->setCaption(caption(kind, sample, model.hasData()));
    preview_->update();
}

} // namespace quorvel
