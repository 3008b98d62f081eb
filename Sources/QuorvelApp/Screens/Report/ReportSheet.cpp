/*
 * Shows the report choices beside a live preview and hands the finished text to the clipboard or a
 * PDF file. The constructor builds the fixed widgets, fills them once from what the model already
 * has, then starts a background load whose result fills them again. Clicks, model signals and the
 * load all end in refresh(), which rebuilds the tick boxes and updates the preview from text().
 * Copying and saving call text() anew instead of reading the preview, so the options, the loaded
 * data and the model are the shared state behind all three outputs.
 */
#include "QuorvelApp/Screens/Report/ReportSheet.hpp"

#include "Platform/HostInfo/HostInfo.hpp"
#include "Platform/HostInfo/WifiNetwork.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelApp/Screens/Report/ReportPdf.hpp"
#include "QuorvelApp/Screens/Report/ReportSheetContent.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <fstream>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins = {})
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// One tick-box row: the whole row is the button.
class CheckRowButton : public QAbstractButton {
public:
    CheckRowButton(const reportSheet::CheckRow& row, bool ticked, QWidget* parent = nullptr)
        : QAbstractButton(parent), first_(row.first), ticked_(ticked), usable_(!row.unavailable)
    {
        setText(q(row.title));
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setEnabled(usable_);
        if (row.unavailable)
            setToolTip(q(*row.unavailable));
        setAccessibleName(q(row.title));
        setAccessibleDescription(q(ticked ? quorvel::tr("ticked") : quorvel::tr("not ticked")));
        setCursor(Qt::PointingHandCursor);
    }

    bool isTicked() const { return ticked_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Appearance appearance = appearanceOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The separator starts at x = 44, in line with the title, and the group's first row goes
        // without one.
        if (!first_)
            painter.fillRect(QRectF(44, 0, width() - 44, 1), Theme::separator.in(appearance));
        const QRectF box(16, (height() - 16) / 2.0, 16, 16);
        if (ticked_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::blue.in(appearance));
            painter.drawRoundedRect(box, 4, 4);
            // The points are offsets from the box's corner. In a 40-pixel row the box starts at
            // (16, 12), so the stroke runs from (20, 20.3) through (23, 23.2) to (28, 17).
            QPen check(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(check);
            painter.drawPolyline(QPolygonF({box.topLeft() + QPointF(4, 8.3), box.topLeft() + QPointF(7, 11.2),
                                            box.topLeft() + QPointF(12, 5)}));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::field.in(appearance));
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(QPen(Theme::checkboxBorder.in(appearance), 1));
            painter.setBrush(Qt::NoBrush);
            // Half a pixel of inset keeps the one-pixel border inside the filled box; the radius
            // shrinks by the same half.
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
        }
        painter.setFont(makeFont(Fonts::body13));
        painter.setPen((usable_ ? Theme::label : Theme::label3).in(appearance));
        // The 60 is the 44 pixels before the title plus 16 left free at the right edge.
        painter.drawText(QRectF(44, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    bool first_;
    bool ticked_;
    bool usable_;
};

class ReportIcon : public QWidget {
public:
    ReportIcon() { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), IconCache::shared().appIcon(64));
    }
};

} // namespace

const std::string& ReportSheet::osVersion()
{
    static const std::string version = HostInfo::systemVersion();
    return version;
}

// The reference is to one function shared by all sheets. The constructor already calls load(),
// which takes its own copy, so a replacement has to be in place before the sheet is created.
std::function<ReportBuilder::Personal()>& ReportSheet::personalSource()
{
    static std::function<ReportBuilder::Personal()> source = [] {
        ReportBuilder::Personal personal;
        personal.macName = HostInfo::computerName();
        personal.serialNumber = HostInfo::serialNumber();
        personal.wifiName = WifiNetwork::currentName();
        return personal;
    };
    return source;
}

// The model is kept by reference and must outlive the sheet. choices_ and preview_ have to exist
// before the first refresh(), and that refresh comes before load() so the sheet has content while
// the slower reads run.
ReportSheet::ReportSheet(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), load_(loadRunner(model), loadExecutor(model))
{
    setFixedWidth(sheetWidth);
    chooseFile = [this]() -> std::optional<std::filesystem::path> {
        const QString chosen = QFileDialog::getSaveFileName(
            this, q(quorvel::tr("Save as PDF")), QDir::home().filePath(QString::fromUtf8(reportSheet::proposedFileName)),
            QStringLiteral("PDF (*.pdf)"));
        if (chosen.isEmpty())
            return std::nullopt;
        // PDF is the only type offered: a name without it gets it.
        const QString named = QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".pdf") : chosen;
        // Any existing suffix is kept: "notes" becomes "notes.pdf", while "notes.txt" stays as
        // typed.
        return std::filesystem::path(named.toStdString());
    };

    QVBoxLayout* stack = column(this, 0, QMargins(28, 28, 28, 28));

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new ReportIcon);
    auto* titles = new QWidget;
    QVBoxLayout* titleLines = column(titles, 3);
    auto* title = new TextLabel(q(quorvel::tr("Share a Report")), FontStyle{20, FontWeight::bold}, Theme::label);
    title->setTracking(-0.36);
    title->setAccessibleDescription(QStringLiteral("heading"));
    titleLines->addWidget(title);
    titleLines->addWidget(new TextLabel(
        q(quorvel::tr("Made for the friend who fixes your Mac. Personal details stay out unless you tick them.")),
        Fonts::body13, Theme::label2));
    header->addWidget(titles, 1);
    stack->addLayout(header);
    stack->addSpacing(22);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(20);
    choices_ = new QWidget;
    choices_->setFixedWidth(232);
    // The layout stays empty here; refresh() puts a newly built column into it each time.
    new QVBoxLayout(choices_);
    choices_->layout()->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(choices_, 0, Qt::AlignTop);

    // The preview takes the width that remains: 800 - 2 * 28 - 232 - 20 = 492 pixels. Its height
    // is fixed, so a long report scrolls instead of stretching the sheet.
    preview_ = new QPlainTextEdit;
    preview_->setReadOnly(true);
    preview_->setFrameShape(QFrame::NoFrame);
    preview_->setFixedHeight(430);
    preview_->setAccessibleName(q(quorvel::tr("Report preview")));
    preview_->document()->setDocumentMargin(18);
    QFont mono = makeFont(Fonts::mono12);
    preview_->setFont(mono);
    // With no fill of its own, the viewport lets the rounded panel drawn in paintEvent() show
    // through.
    preview_->viewport()->setAutoFillBackground(false);
    preview_->setStyleSheet(QString());
    middle->addWidget(preview_, 1);
    stack->addLayout(middle);
    stack->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const CapsuleButtonStyle secondary{CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::large};
    auto* cancel = new CapsuleButton(q(quorvel::tr("Cancel")), secondary);
    // Cancel and Escape just change the model's flag; the sheet does not close or delete itself.
    connect(cancel, &QAbstractButton::clicked, this, [this] { model_.setShowReport(false); });
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* copyButton = new CapsuleButton(q(quorvel::tr("Copy")), secondary);
    connect(copyButton, &QAbstractButton::clicked, this, [this] { copy(); });
    buttons->addWidget(copyButton);
    auto* save = new CapsuleButton(q(quorvel::tr("Save as PDF")), secondary);
    connect(save, &QAbstractButton::clicked, this, [this] { savePDF(); });
    buttons->addWidget(save);
    stack->addLayout(buttons);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // This context lets Escape work while the focus is in a child, such as the preview or a
    // button.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { model_.setShowReport(false); });

    // The preview follows every publish of the app model.
    connect(&model_, &AppModel::snapshotChanged, this, [this] { refresh(); });
    connect(&model_, &AppModel::verdictChanged, this, [this] { refresh(); });
    refresh();
    load();
}

QSize ReportSheet::sizeHint() const
{
    // Wrapped labels make the height depend on the width, so the layout is asked at the sheet's
    // fixed width when it supports that.
    const QLayout* stack = layout();
    return {sheetWidth, stack->hasHeightForWidth() ? stack->totalHeightForWidth(sheetWidth)
                                                   : stack->totalSizeHint().height()};
}

// The sheet paints the preview's rounded background itself, at the preview's current geometry, and
// matches the text colour to the appearance on the same occasion.
void ReportSheet::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.fillRect(rect(), Theme::pane.in(appearance));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::grouped.in(appearance));
    painter.drawRoundedRect(QRectF(preview_->geometry()), 12, 12);
    // The preview's text colour follows the appearance; it draws no background of its own.
    QPalette palette = preview_->palette();
    palette.setColor(QPalette::Text, Theme::label2.in(appearance));
    palette.setColor(QPalette::Base, Qt::transparent);
    // Setting a palette schedules another repaint, so an unchanged one is left alone; otherwise
    // painting could keep triggering itself.
    if (palette != preview_->palette())
        preview_->setPalette(palette);
}

// Builds the report from the current state on each call, with the clock read anew. Until the load
// finishes, past_ and startup_ are unset and personal_ has its default value. The time zone is
// looked up on the first call and kept for the life of the process.
std::string ReportSheet::text() const
{
    const AppServices& services = model_.services();
    static const std::string zone = DateText::localTimeZone();
    return ReportBuilder().build(options_, model_.machine(), osVersion(), model_.snapshot(), model_.verdict(), past_,
                                 startup_, personal_, services.clock->now(), zone);
}

// The reading step works on copies taken here and touches no member of the sheet. The shared
// pointer keeps the history store alive during the read, but the clock is a plain pointer and must
// outlive it. The members change in the second step, which then refreshes the sheet.
void ReportSheet::load()
{
    std::shared_ptr<HistoryStore> store = model_.historyStore();
    auto readStartup = model_.services().readStartupItems;
    const Clock* clock = model_.services().clock;
    auto readPersonal = personalSource();
    load_.start(
        "report",
        [store, readStartup, clock, readPersonal] {
            Loaded loaded;
            if (store)
                loaded.past = ReportBuilder::Past::read(*store, 4, clock->now());
            // Without a reader the list stays empty, yet startup_ is still set afterwards: an
            // empty optional means not loaded, an empty list means nothing was found.
            if (readStartup)
                loaded.startup = readStartup();
            if (readPersonal)
                loaded.personal = readPersonal();
            return loaded;
        },
        [this](Loaded loaded) {
            past_ = std::move(loaded.past);
            startup_ = std::move(loaded.startup);
            personal_ = std::move(loaded.personal);
            loaded_ = true;
            refresh();
        });
}

QWidget* ReportSheet::buildChoices()
{
    auto* widget = new QWidget;
    QVBoxLayout* items = column(widget, 10);
    // The old buttons are about to be deleted, so their pointers go first. Pointers taken from
    // checks() do not survive a refresh.
    checks_.clear();
    auto group = [this, items](const std::string& caption, const std::vector<reportSheet::CheckRow>& rows) {
        items->addWidget(new TextLabel(q(caption), Fonts::caption12, Theme::label3));
        auto* list = new GroupList;
        for (const reportSheet::CheckRow& row : rows) {
            auto* button = new CheckRowButton(row, reportSheet::showsTicked(row, options_));
            // The row is captured by value because the vectors it comes from are temporaries that
            // are gone before a click arrives.
            connect(button, &QAbstractButton::clicked, this, [this, row] {
                // The option changes at once, so text() already reflects the click while the tick
                // boxes still wait for the queued refresh.
                options_ = reportSheet::clicked(row, options_);
                // The click's own row is rebuilt after the click has finished.
                QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
            });
            list->addRow(button);
            checks_.push_back(button);
        }
        items->addWidget(list);
    };
    group(quorvel::tr("Include"), reportSheet::includeRows());
    items->addSpacing(8);
    // The rows depend on personal_, so the Wi-Fi row can become usable once the load has delivered
    // a name.
    group(quorvel::tr("Personal details"), reportSheet::personalRows(personal_));
    return widget;
}

// Rebuilds all the tick boxes, but touches the preview just when its text differs. It relies on
// options_ for the ticks, so choices survive the rebuild.
void ReportSheet::refresh()
{
    QLayout* slot = choices_->layout();
    while (QLayoutItem* item = slot->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // The old column is hidden immediately so it does not overlap the new one, and deleted
            // later because one of its buttons may still be handling an event. Deleting the layout
            // item below does not delete the widget.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    slot->addWidget(buildChoices());

    const QString report = q(text());
    // Replacing the text drops the selection and scroll position, so an identical report is not
    // set again.
    if (preview_->toPlainText() != report) {
        const int scroll = preview_->verticalScrollBar() ? preview_->verticalScrollBar()->value() : 0;
        preview_->setPlainText(report);
        // 4 points between lines, as the preview's text style asks.
        QTextCursor cursor(preview_->document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        spacing.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
        // New text arrives without the line spacing, so it is merged in after each replacement and
        // before the scroll position returns. The scroll bar clamps that position if the new
        // report is shorter.
        cursor.mergeBlockFormat(spacing);
        if (preview_->verticalScrollBar())
            preview_->verticalScrollBar()->setValue(scroll);
    }
}

void ReportSheet::copy()
{
    if (Workspace* workspace = model_.services().workspace)
        workspace->copyText(text());
    model_.showToast(quorvel::tr("Report copied"));
}

void ReportSheet::savePDF()
{
    // An unset chooseFile counts as a cancelled dialog: nothing is written and no message appears.
    const std::optional<std::filesystem::path> file = chooseFile ? chooseFile() : std::nullopt;
    if (!file)
        return;
    const QByteArray pdf = reportPdf::render(q(text()));
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    // The flush belongs to the test because buffered bytes can fail as late as that, for instance
    // on a full disk. A file that cannot be opened fails at the first check.
    const bool written = out && out.write(pdf.constData(), pdf.size()) && out.flush();
    model_.showToast(written ? quorvel::tr("Report saved") : quorvel::tr("Couldn't save the report there."));
}

} // namespace quorvel
