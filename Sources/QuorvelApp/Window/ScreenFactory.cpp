/*
 * Looks up a screen's builder in one process-wide table and falls back to an empty titled pane
 * when there is none or it returns null.
 */
#include "QuorvelApp/Window/ScreenFactory.hpp"

#include "QuorvelApp/Window/Pane.hpp"

namespace quorvel {

ScreenFactory& ScreenFactory::shared()
{
    static ScreenFactory factory;
    return factory;
}

void ScreenFactory::add(Screen screen, Builder builder)
{
    // Registering a screen again replaces its builder.
    builders_[screen] = std::move(builder);
}

QWidget* ScreenFactory::build(Screen screen, AppModel& model) const
{
    QWidget* widget = nullptr;
    if (auto found = builders_.find(screen); found != builders_.end())
        widget = found->second(model);
    if (widget == nullptr)
        widget = new Pane(QString::fromStdString(screens::title(screen)));
    // Only the pointer is passed on, so the identifier must end in a zero byte.
    widget->setProperty("screen", QString::fromUtf8(rawValue(screen).data()));
    return widget;
}

} // namespace quorvel
