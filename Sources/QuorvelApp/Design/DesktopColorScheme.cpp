/*
 * Settles on light or dark from the launch argument and the desktop's preference. readDesktop
 * returns nothing on failure, be it no session bus, an error reply or a value that is not a
 * number, and choose then ends at light.
 */
#include "QuorvelApp/Design/DesktopColorScheme.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace quorvel::DesktopColorScheme {

std::optional<Appearance> fromPortalValue(std::optional<std::uint32_t> value)
{
    // An empty optional equals no number, so a missing value ends as no preference, just like 0.
    if (value == 1u)
        return Appearance::dark;
    if (value == 2u)
        return Appearance::light;
    return std::nullopt;
}

Appearance choose(const std::optional<std::string>& launchArgument, std::optional<Appearance> desktop)
{
    if (launchArgument == "dark")
        return Appearance::dark;
    if (launchArgument == "light")
        return Appearance::light;
    return desktop.value_or(Appearance::light);
}

std::optional<Appearance> readDesktop()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the calling thread; a timeout comes back as an error message, which the type check
    // below turns into no answer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The value comes wrapped in one or two variants, depending on the portal's version.
    QVariant value = reply.arguments().first();
    // A doubly wrapped 1 comes out after two passes; the bound ends the loop however deep the
    // nesting.
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok ? fromPortalValue(scheme) : std::nullopt;
}

} // namespace quorvel::DesktopColorScheme
