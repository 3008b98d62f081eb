/*
 * Shows the settings view edge to edge in a top-level window whose size the user cannot change.
 */
#include "QuorvelApp/Shell/SettingsWindow.hpp"

#include "QuorvelApp/Settings/SettingsView.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QVBoxLayout>

namespace quorvel {

SettingsWindow::SettingsWindow(SettingsContext context, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QString::fromStdString(quorvel::tr("Quorvel Settings")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the view to the layout makes this window its parent, which deletes it; view_ is only
    // a borrowed pointer.
    view_ = new SettingsView(std::move(context));
    layout->addWidget(view_);
    auto fit = [this] { setFixedSize(SettingsView::windowWidth, view_->height()); };
    // The same step serves the first size and each later one the view reports.
    view_->onResize = fit;
    fit();
}

} // namespace quorvel
