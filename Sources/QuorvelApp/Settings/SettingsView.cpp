/*
 * Builds one settings page at a time and keeps the view's fixed size in step with it. A click in
 * the tab bar reaches select(), which stores the choice and calls showPage(); that drops the old
 * page, builds a new one through makePage() and sets the page and view heights before calling
 * onResize. Pages other than Integrations are measured by fittedHeight() and watched by
 * eventFilter(), which measures again when their layout changes. Integrations keeps one height and
 * scrolls instead.
 */
#include "QuorvelApp/Settings/SettingsView.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Settings/AlertSettings.hpp"
#include "QuorvelApp/Settings/GeneralSettings.hpp"
#include "QuorvelApp/Settings/HelperSettings.hpp"
#include "QuorvelApp/Settings/IntegrationSettings.hpp"
#include "QuorvelApp/Settings/MenuBarSettings.hpp"
#include "QuorvelApp/Settings/PrivacySettings.hpp"
#include "QuorvelApp/Settings/SettingsTabBar.hpp"
#include "QuorvelApp/Settings/SettingsTabs.hpp"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A transparent holder so the pane colour of the view shows through the scroll area.
class ScrollContent : public QWidget {
public:
    using QWidget::QWidget;
};

} // namespace

SettingsView::SettingsView(SettingsContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("settingsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new SettingsTabBar;
    // onSelect fires into select(), which calls setSelected() on the bar again, so the bar's mark
    // follows the index that was accepted.
    tabs_->onSelect = [this](std::size_t index) { select(index); };
    layout->addWidget(tabs_);
    holder_ = new QWidget;
    new QVBoxLayout(holder_);
    holder_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder_);
    setFixedWidth(windowWidth);
    selected_ = SettingsTabs::selected(*context_.settings);
    tabs_->setSelected(selected_);
    // onResize is still the empty default here, so an owner that sets it later reads the first
    // height from currentPageHeight().
    showPage();
}

// A content height of 300 gives 300 + 2 * 22 = 344; when scrolling, `contentHeight` is ignored.
int SettingsView::pageHeight(int contentHeight, bool scrolling)
{
    return scrolling ? scrollingHeight : contentHeight + 2 * padding;
}

// An index past the last tab changes nothing. Choosing the tab already shown still rebuilds its
// page.
void SettingsView::select(std::size_t index)
{
    if (index >= SettingsTabs::all().size())
        return;
    SettingsTabs::select(*context_.settings, index);
    selected_ = index;
    tabs_->setSelected(index);
    showPage();
}

// The case numbers must follow the order of SettingsTabs::all(). The new page has no parent until
// showPage() puts it in a layout.
QWidget* SettingsView::makePage(std::size_t index)
{
    switch (index) {
    case 0:
        return new GeneralSettings(context_);
    case 1:
        return new MenuBarSettings(context_);
    case 2:
        return new AlertSettings(context_);
    case 3:
        return new PrivacySettings(context_);
    case 4:
        return new HelperSettings(context_);
    default:
        return new IntegrationSettings(context_);
    }
}

void SettingsView::showPage()
{
    if (page_) {
        holder_->layout()->removeWidget(page_);
        // Deletion waits for the event loop, so the old page may still have events under way;
        // `page_` is cleared so nothing here uses it again.
        page_->deleteLater();
        page_ = nullptr;
    }
    QWidget* content = makePage(selected_);
    const bool scrolling = selected_ == SettingsTabs::integrations;
    if (scrolling) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        auto* inner = new ScrollContent;
        auto* innerLayout = new QVBoxLayout(inner);
        innerLayout->setContentsMargins(padding, padding, padding, padding);
        innerLayout->addWidget(content);
        // The stretch takes the spare height when the content is shorter than the page, keeping
        // the rows at the top.
        innerLayout->addStretch(1);
        scroll->setWidget(inner);
        scroll->viewport()->setAutoFillBackground(false);
        // This has to follow setWidget(), which turns the inner widget's background filling on and
        // would hide the pane colour.
        inner->setAutoFillBackground(false);
        page_ = scroll;
        pageHeight_ = scrollingHeight;
    } else {
        auto* frame = new QWidget;
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(padding, padding, padding, padding);
        frameLayout->addWidget(content, 0, Qt::AlignTop | Qt::AlignLeft);
        content->setFixedWidth(contentWidth);
        page_ = frame;
        pageHeight_ = pageHeight(fittedHeight(content), false);
        // The filter goes on after the first measurement and only on fixed pages.
        content->installEventFilter(this);
    }
    content_ = content;
    page_->setFixedHeight(pageHeight_);
    holder_->layout()->addWidget(page_);
    setFixedHeight(SettingsTabBar::height + pageHeight_);
    onResize();
}

// Polishing and activating the layout come first so that the measurement uses the final style and
// current rows. The result is also set as the content's fixed height, which eventFilter() has to
// lift before measuring again.
int SettingsView::fittedHeight(QWidget* content)
{
    content->ensurePolished();
    if (content->layout())
        content->layout()->activate();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(contentWidth)
                                                    : content->sizeHint().height();
    content->setFixedHeight(height);
    return height;
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // A fixed page whose rows changed (a helper state, a caption) takes its new height at once.
    if (watched == content_ && event->type() == QEvent::LayoutRequest && selected_ != SettingsTabs::integrations) {
        content_->setMinimumHeight(0);
        content_->setMaximumHeight(QWIDGETSIZE_MAX);
        const int wanted = pageHeight(fittedHeight(content_), false);
        // An unchanged height stops here, so a layout request that alters nothing does not resize
        // the window.
        if (wanted != pageHeight_) {
            pageHeight_ = wanted;
            page_->setFixedHeight(pageHeight_);
            setFixedHeight(SettingsTabBar::height + pageHeight_);
            onResize();
        }
    }
    // The event is passed on, so the content still handles its own layout request.
    return QWidget::eventFilter(watched, event);
}

void SettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::pane.in(appearanceOf(this)));
}

} // namespace quorvel
