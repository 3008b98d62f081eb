#pragma once
// The widget feed as the app runs it: the shared folder of our build's group, icons drawn from the icon
// cache, Bluetooth batteries, the write task on a background thread, and timeline reloads announced as a
// session-bus signal that the widget host listens for.

#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelWidgetShared/WidgetFeed.hpp"

#include <memory>

namespace quorvel {

class AppWidgetFeed final : public WidgetFeedSink {
public:
    // `main` hands the end of each write back to the main thread.
    explicit AppWidgetFeed(MainExecutor& main);

    void update(const Sampler::Update& update, const AppModel& model) override;
    void render(const Sampler::Update& update, const AppModel& model,
                const std::filesystem::path& folder) override;

    // The app's icon for a bundle path as a 64 by 64 PNG; none when it cannot be drawn.
    static std::optional<std::string> iconPNG(const std::string& bundlePath);
    // Emits app.quorvel.Widgets.ReloadAllTimelines on the session bus; nothing without a bus.
    static void reloadTimelines();

private:
    std::unique_ptr<WidgetFeed> feed_;
};

} // namespace quorvel
