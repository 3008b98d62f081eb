#include "QuorvelApp/Dialogs/DialogSheetPresenter.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Dialogs/DialogSheet.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QWidget* visibleMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("main") && window->isVisible())
            return window;
    return nullptr;
}

// The dialog's own window, for when no main window is on screen: the sheet on the pane colour with a thin
// border, centred on the screen in front, without the window manager's frame.
class DialogWindow : public QWidget {
public:
    explicit DialogWindow(DialogSheet* sheet)
        : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("dialogWindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::ApplicationModal);
        setWindowTitle(QString::fromStdString(sheet->dialog().title));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(sheet);
        setFocusProxy(sheet);
        resize(sheet->sizeHint());
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect area = screen->availableGeometry();
            move(area.center() - rect().center());
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Appearance appearance = appearanceOf(this);
        painter.fillRect(rect(), Theme::pane.in(appearance));
        painter.setPen(Theme::sheetBorder.in(appearance));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

void DialogSheetPresenter::present(const Dialog& dialog, std::function<void(bool)> done)
{
    QWidget* main = visibleMainWindow();
    // The sheet's container goes once the answer is given; the answer itself runs after that, so an action
    // that opens the next dialog finds this one gone.
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto answer = [holder, done = std::move(done)](bool first) {
        if (QWidget* container = *holder) {
            if (container->isWindow())
                container->close();
            else
                fadeOutAndDelete(container);
        }
        if (done)
            done(first);
    };
    auto* sheet = new DialogSheet(dialog, std::move(answer));
    if (main != nullptr) {
        auto* overlay = new SheetOverlay(sheet, sheetTop, nullptr, main);
        overlay->setObjectName(QStringLiteral("dialogOverlay"));
        *holder = overlay;
        overlay->show();
        overlay->raise();
        fadeIn(overlay);
        sheet->setFocus(Qt::PopupFocusReason);
        return;
    }
    auto* window = new DialogWindow(sheet);
    *holder = window;
    window->show();
    window->raise();
    window->activateWindow();
}

std::function<void(const std::string&)> clipboardWriter()
{
    return [](const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); };
}

} // namespace quorvel
