/*
 * Shows a PopoverContent as a widget tree and sends clicks back to the model. Model signals and
 * show events lead to refresh, which makes new content and compares it with what is on screen.
 * Only a difference reaches build, which replaces the whole body instead of editing single labels.
 * Colours are resolved while painting, apart from the content, so the comparison does not cover
 * them.
 */
#include "QuorvelApp/MenuBar/PopoverView.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/MenuBar/PopoverContent.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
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

// A widget that paints a rounded fill (and optionally an inner border) behind its children.
class RoundedBlock : public QWidget {
public:
    RoundedBlock(double radius, DynamicColor fill, std::optional<DynamicColor> border)
        : radius_(radius), fill_(fill), border_(border)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Looking the appearance up on each paint means a repaint is enough to change the colours;
        // nothing here has to be rebuilt.
        const Appearance appearance = appearanceOf(this);
        painter.fillPath(shapes::roundedRect(QRectF(rect()), radius_), fill_.in(appearance));
        if (border_)
            shapes::strokeInside(painter, QRectF(rect()), radius_, 0.5, border_->in(appearance));
    }

private:
    double radius_;
    DynamicColor fill_;
    std::optional<DynamicColor> border_;
};

// Stretches one image over a fixed square. Smooth scaling matters when the image's pixel count
// differs from the square's, as it can on a high-density screen.
class ImageView : public QWidget {
public:
    ImageView(QImage image, int size) : image_(std::move(image)) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), image_);
    }

private:
    QImage image_;
};

// The button comes back without a parent. The layout the caller adds it to hands it to the widget
// that owns that layout, which then deletes it.
CapsuleButton* button(const std::string& title, CapsuleButtonStyle::Kind kind, CapsuleButtonStyle::Size size,
                      bool fullWidth)
{
    CapsuleButtonStyle style;
    style.kind = kind;
    style.size = size;
    style.fullWidth = fullWidth;
    return new CapsuleButton(q(title), style);
}

QWidget* tile(const PopoverContent::Tile& tile)
{
    auto* block = new RoundedBlock(12, Theme::fill, std::nullopt);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 9, 12, 9);
    column->setSpacing(3);
    column->addWidget(new TextLabel(q(tile.label), Fonts::caption12, Theme::label2));
    column->addWidget(new TextLabel(q(tile.value), FontStyle{17, FontWeight::semibold, FontDesign::standard, true},
                                    Theme::label));
    // Joining label and value lets assistive tools read the tile as one phrase instead of two
    // unrelated texts.
    block->setAccessibleName(q(tile.label + " " + tile.value));
    return block;
}

} // namespace

PopoverView::PopoverView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model), layout_(new QVBoxLayout(this))
{
    setFixedWidth(fixedWidth);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The signals can share one list only while their signatures are the same. Passing this as the
    // context object ends the connections when the view is destroyed.
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::verdictChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] {
            if (isVisible())
                refresh();
        });
    // The first build happens here, so the view has a body and a size before it is ever shown.
    refresh();
}

void PopoverView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void PopoverView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::grouped.in(appearanceOf(this)));
}

void PopoverView::refresh()
{
    PopoverContent content = PopoverContent::make(
        model_.verdict(), model_.snapshot(), model_.hasData(),
        [this](const std::optional<std::string>& id) { return model_.group(id); });
    // An empty shown_ equals no content, so the first call always builds. The comparison includes
    // the culprit's whole finding, so a changed action under the same wording still replaces the
    // button, whose handler holds a copy of the old one.
    if (content == shown_)
        return;
    // build reads content, so moving it into shown_ has to come afterwards.
    build(content);
    shown_ = std::move(content);
}

void PopoverView::build(const PopoverContent& content)
{
    if (body_ != nullptr) {
        // A click handler in the old body may itself cause this rebuild through a model signal, so
        // the body must not be deleted on the spot. Hiding it takes it off the screen and out of
        // the layout's space until the event loop deletes it.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ImageView(IconCache::shared().appIcon(32), 30));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(new TextLabel(q(content.word), FontStyle{15, FontWeight::semibold}, Theme::label));
    auto* headline = new TextLabel(q(content.headline), Fonts::caption12, Theme::label2);
    headline->setWrapping(true);
    titles->addWidget(headline);
    header->addLayout(titles, 1);
    column->addLayout(header);

    if (content.culprit) {
        // The handlers below capture this copy by value, because they run long after the caller's
        // content has been moved from.
        const PopoverContent::Culprit culprit = *content.culprit;
        auto* row = new RoundedBlock(14, Theme::pane, Theme::separator);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(10);
        line->addWidget(new AppIcon(culprit.bundlePath, culprit.isThisMac, 28));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new TextLabel(q(culprit.name), FontStyle{13, FontWeight::semibold}, Theme::label));
        texts->addWidget(new TextLabel(q(culprit.detail), Fonts::caption12, Theme::label2));
        line->addLayout(texts, 1);
        if (culprit.button == PopoverContent::Culprit::Button::fix) {
            auto* fix = button(culprit.buttonTitle, CapsuleButtonStyle::Kind::primary, CapsuleButtonStyle::Size::small, false);
            // Dereferencing the action relies on PopoverContent::make, which chooses fix only when
            // the finding has one. Any other source of content must keep that pairing.
            connect(fix, &QAbstractButton::clicked, this, [this, culprit] {
                model_.closePopover();
                model_.perform(*culprit.finding.action, culprit.finding);
            });
            line->addWidget(fix);
        } else if (culprit.button == PopoverContent::Culprit::Button::show) {
            auto* show = button(culprit.buttonTitle, CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::small, false);
            connect(show, &QAbstractButton::clicked, this,
                    [this, culprit] { model_.showInApps(culprit.finding.groupID, culprit.finding.process); });
            line->addWidget(show);
        }
        column->addWidget(row);
    }

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // Equal stretch factors share the row's spare width evenly among the tiles.
    for (const PopoverContent::Tile& reading : content.tiles)
        tiles->addWidget(tile(reading), 1);
    column->addLayout(tiles);

    for (const PopoverContent::BusyRow& busy : content.busy) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        // A busy row without a bundle path passes true for the flag that the culprit row fills
        // from isThisMac.
        line->addWidget(new AppIcon(busy.bundlePath, !busy.bundlePath, 20));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(5);
        texts->addWidget(new TextLabel(q(busy.title), Fonts::body13, Theme::label));
        // Work without a known progress gets no meter, so its row is only as tall as the title
        // needs.
        if (busy.progress)
            texts->addWidget(new Meter(*busy.progress, 4, Theme::blue));
        line->addLayout(texts, 1);
        line->addWidget(new TextLabel(q(busy.trailing), Fonts::caption12, Theme::label2));
        column->addLayout(line);
    }

    column->addWidget(new Hairline(Theme::separator));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* open = button(quorvel::tr("Open Quorvel"), CapsuleButtonStyle::Kind::secondary,
                        CapsuleButtonStyle::Size::regular, true);
    // The screen is set before the window opens, so the window comes up on the overview and not on
    // whichever page was used last.
    connect(open, &QAbstractButton::clicked, this, [this] {
        model_.setScreen(Screen::overview);
        model_.closePopover();
        model_.openMainWindow();
    });
    auto* ask = button(quorvel::tr("Ask"), CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::regular, false);
    connect(ask, &QAbstractButton::clicked, this, [this] {
        model_.setScreen(Screen::ask);
        model_.closePopover();
        model_.openMainWindow();
    });
    // Open takes all the spare width, while Ask keeps its natural size.
    buttons->addWidget(open, 1);
    buttons->addWidget(ask, 0);
    column->addLayout(buttons);

    // Adding the body to the layout also makes it a child of this view. A child added to a parent
    // that is already visible stays hidden until shown, hence the explicit show.
    layout_->addWidget(body_);
    body_->show();
    // The view takes its new height first, then the window around it follows. When the view is
    // itself the window, the first call is enough.
    adjustSize();
    if (window() != this)
        window()->adjustSize();
}

} // namespace quorvel
