#include "QuorvelApp/Shell/SettingsWindow.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Shell/Updates.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

SettingsWindow::SettingsWindow(SettingsStore&, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QString::fromStdString(quorvel::tr("Quorvel Settings")));
    resize(560, 380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addWidget(new TextLabel(QStringLiteral("Quorvel ") + QString::fromStdString(Updates::version()),
                                    Fonts::sectionTitle, Theme::label));
    CapsuleButtonStyle style;
    auto* check = new CapsuleButton(QString::fromStdString(quorvel::tr("Check for Updates\u2026")), style);
    check->setEnabled(Updates::shared().hasUpdater());
    column->addWidget(check, 0, Qt::AlignLeft);
    column->addStretch(1);
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::pane.in(appearanceOf(this)));
}

} // namespace quorvel
