/*
 * Receives quit requests over D-Bus and passes them to the app model. start() must succeed before
 * calls can arrive by the bus name; each call then enters a slot, which asks callerIsAllowed()
 * about the sender before touching the model. The check works on the message being handled, so it
 * has a meaning only inside such a call.
 */
#include "QuorvelApp/Requests/RequestListener.hpp"

#include "QuorvelShared/RequestContract.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <array>
#include <cstdio>
#include <unistd.h>

namespace quorvel {

namespace {

std::optional<std::filesystem::path> executableOf(std::uint32_t pid)
{
    std::array<char, 4096> buffer{};
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink() adds no terminating zero, so the path is built from the returned length. A
    // failure, such as a process that has already ended, yields no path and the caller is refused.
    ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return std::nullopt;
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

} // namespace

RequestListener::RequestListener(AppModel& model, std::filesystem::path contents, QDBusConnection connection,
                                 QObject* parent)
    : QObject(parent), model_(model), contents_(std::move(contents)), connection_(std::move(connection))
{
}

bool RequestListener::start()
{
    if (!connection_.isConnected())
        return false;
    // The object is registered before the name, so a program that sees the name appear already
    // finds the object behind it.
    if (!connection_.registerObject(QString::fromUtf8(RequestBus::objectPath.data(), RequestBus::objectPath.size()),
                                    this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!connection_.registerService(QString::fromUtf8(RequestBus::busName.data(), RequestBus::busName.size()))) {
        std::fprintf(stderr, "Quorvel: another copy holds the request name, so requests go there\n");
        return false;
    }
    return true;
}

bool RequestListener::callerIsAllowed() const
{
    // message() and connection() may be used only while a D-Bus call is handled, so this test
    // comes first. An empty contents path refuses everyone.
    if (!calledFromDBus() || contents_.empty())
        return false;
    QDBusConnectionInterface* bus = connection().interface();
    if (!bus)
        return false;
    QString sender = message().service();
    // User and process ids come from the bus, not from the caller's own message; a failed lookup
    // counts as a refusal.
    auto uid = bus->serviceUid(sender);
    auto pid = bus->servicePid(sender);
    if (!uid.isValid() || !pid.isValid() || uid.value() != getuid())
        return false;
    auto executable = executableOf(pid.value());
    return executable && RequestBus::isAllowedCaller(*executable, contents_);
}

void RequestListener::AskToQuit(const QString& appName)
{
    if (callerIsAllowed())
        model_.handleQuitRequest(appName.toStdString());
}

void RequestListener::QuitBusiest()
{
    if (callerIsAllowed())
        model_.handleShortcutRequest();
}

} // namespace quorvel
