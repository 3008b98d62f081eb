#include "QuorvelApp/Shell/AppDelegate.hpp"

#include "QuorvelApp/Shell/TerminationSignal.hpp"
#include "Platform/Settings/SettingsStore.hpp"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace quorvel {

AppDelegate::AppDelegate(int argc, char** argv)
{
    SettingsStore::standard().setLaunchArguments(argc, argv);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    termination_ = std::make_unique<TerminationSignal>([this] { terminate(); });
    window_ = std::make_unique<QWidget>();
    window_->setObjectName(QStringLiteral("main"));
    window_->setWindowTitle(QStringLiteral("Quorvel"));
    window_->resize(1280, 820);
    window_->show();
}

void AppDelegate::applicationWillTerminate() {}

void AppDelegate::terminate()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace quorvel
