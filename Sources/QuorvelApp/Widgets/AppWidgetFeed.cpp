/*
 * Connects WidgetFeed to the app: the constructor fills an Environment with the folder, threads,
 * icon encoder, Bluetooth reader, time zone and log that the feed works through. update() then
 * passes samples and model state on to it, while render() takes a preview snapshot from the same
 * feed and draws it to files. Reloads travel the other way, from the feed through the main
 * executor to a signal on the session bus.
 */
#include "QuorvelApp/Widgets/AppWidgetFeed.hpp"

#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/WidgetViews/WidgetPreview.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Devices/BluetoothReader.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelShared/HelperSecurity.hpp"
#include "QuorvelShared/WidgetBus.hpp"
#include "QuorvelWidgetShared/SharedFolder.hpp"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <thread>

namespace quorvel {
namespace {

constexpr int iconPixels = 64;

} // namespace

AppWidgetFeed::AppWidgetFeed(MainExecutor& main)
{
    WidgetFeed::Environment environment;
    std::optional<std::string> team = HelperSecurity::ownTeamID();
    // Without a group the environment's folder keeps its default value.
    if (std::optional<std::string> group = SharedFolder::ownGroup())
        environment.folder = SharedFolder::container(*group, team);
    // Each task gets its own detached thread, so nothing waits for it and two tasks may overlap.
    // Whatever a task uses must stay alive until it ends.
    environment.background = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    environment.main = &main;
    environment.iconPNG = iconPNG;
    environment.bluetooth = [] { return BluetoothReader::read(); };
    // Captures the executor by reference, so it must outlive every call of this function. Posting
    // means the signal is sent from the executor, whichever thread asks for it.
    environment.reloadTimelines = [&main] { main.post(reloadTimelines); };
    environment.timeZone = DateText::localTimeZone;
    environment.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    feed_ = std::make_unique<WidgetFeed>(std::move(environment));
}

void AppWidgetFeed::update(const Sampler::Update& update, const AppModel& model)
{
    // The diagnostic writes files, so it is taken from this run's command line only.
    std::optional<std::filesystem::path> readBack;
    // Without settings or the argument, readBack stays empty and the feed is still updated.
    if (const SettingsStore* settings = model.services().settings)
        if (std::optional<std::string> folder = settings->launchArgument("qv.renderWidgets"))
            readBack = *folder;
    feed_->update(update, model.hasData(), model.history(), std::move(readBack));
}

void AppWidgetFeed::render(const Sampler::Update& update, const AppModel& model, const std::filesystem::path& folder)
{
    // With no feed folder the preview is still written, but the painter gets no icon folder.
    std::optional<std::filesystem::path> icons;
    if (feed_->folder())
        icons = *feed_->folder() / WidgetSnapshot::iconFolder;
    WidgetPreview::write(feed_->preview(update, model.history()), icons, folder);
}

std::optional<std::string> AppWidgetFeed::iconPNG(const std::string& bundlePath)
{
    QImage icon = IconCache::shared().icon(bundlePath, 32);
    QImage bitmap(iconPixels, iconPixels, QImage::Format_ARGB32_Premultiplied);
    // Either image can be null, the bitmap when its memory can't be allocated; the caller then
    // gets no icon.
    if (icon.isNull() || bitmap.isNull())
        return std::nullopt;
    // A new QImage holds uninitialised pixels, which would show through the icon's transparent
    // parts.
    bitmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the bitmap is encoded, so all drawing is
        // finished by then.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, iconPixels, iconPixels), icon);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, "PNG"))
        return std::nullopt;
    // Copies by length, so the zero bytes inside a PNG are kept.
    return bytes.toStdString();
}

void AppWidgetFeed::reloadTimelines()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A string_view need not end in a zero byte, so the length is passed along.
    const auto text = [](std::string_view name) { return QString::fromUtf8(name.data(), static_cast<int>(name.size())); };
    // A signal expects no reply, so this works the same whether or not a widget host is listening.
    bus.send(QDBusMessage::createSignal(text(WidgetBus::objectPath), text(WidgetBus::interfaceName),
                                        text(WidgetBus::reloadAllTimelines)));
}

} // namespace quorvel
