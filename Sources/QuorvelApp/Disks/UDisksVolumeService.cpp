/*
 * Ejects a disk through a chain of asynchronous D-Bus calls: list the service's objects, unmount
 * the file system, then eject or power off its drive. Each step starts in the reply handler of the
 * one before, which keeps the order without blocking. Nothing is stored in the object between
 * steps; the target and the callback travel in the lambdas' captures. A failure up to and
 * including the unmount ends the chain with unavailable or refused, while after a successful
 * unmount the answer is ejected whatever the drive replies.
 */
#include "QuorvelApp/Disks/UDisksVolumeService.hpp"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <cstdio>
#include <memory>

namespace quorvel {

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString fileSystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// "aay": each mount point is a byte string ending in NUL.
std::vector<std::string> mountPointsOf(const QVariant& value)
{
    // A value that is not a marshalled D-Bus array gives an empty list, so the file system then
    // counts as mounted nowhere.
    std::vector<std::string> points;
    if (!value.canConvert<QDBusArgument>())
        return points;
    // Const matters here: QDBusArgument overloads its begin and end calls, and the const ones read
    // while the others write.
    const QDBusArgument list = value.value<QDBusArgument>();
    if (list.currentType() != QDBusArgument::ArrayType)
        return points;
    list.beginArray();
    while (!list.atEnd()) {
        QByteArray bytes;
        list >> bytes;
        // The NUL has to go because std::string would keep it as a character. The 11 bytes of
        // "/media/usb" plus NUL become the 10 characters that a caller's path can equal.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        // Built from pointer and length, so the path's bytes are taken as they are, with no text
        // decoding on the way.
        points.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    list.endArray();
    return points;
}

// GetManagedObjects' a{oa{sa{sv}}}, keeping only the properties ejecting reads.
UDisksObjects objectsOf(const QDBusMessage& reply)
{
    // Walks three nested maps: object path to interfaces, interface to properties, property to
    // value. A reply of another shape gives an empty result, in which no mount point can be found,
    // and the eject is then refused.
    UDisksObjects objects;
    if (reply.arguments().isEmpty() || !reply.arguments().first().canConvert<QDBusArgument>())
        return objects;
    const QDBusArgument all = reply.arguments().first().value<QDBusArgument>();
    all.beginMap();
    while (!all.atEnd()) {
        QDBusObjectPath path;
        all.beginMapEntry();
        all >> path;
        // Collected per object and stored only after all its interfaces are read, because the
        // mount points come from one interface and the drive from another, in whatever order the
        // map lists them.
        std::vector<std::string> mountPoints;
        std::string drive = "/";
        bool hasFileSystem = false;
        std::optional<UDisksObjects::Drive> driveFacts;
        all.beginMap();
        while (!all.atEnd()) {
            QString interface;
            all.beginMapEntry();
            all >> interface;
            all.beginMap();
            while (!all.atEnd()) {
                QString name;
                QDBusVariant value;
                all.beginMapEntry();
                // Every entry is read, wanted or not: the cursor moves on only by extracting, so
                // skipping one would put the rest of the walk out of step.
                all >> name >> value;
                all.endMapEntry();
                if (interface == fileSystemInterface) {
                    hasFileSystem = true;
                    if (name == QLatin1String("MountPoints"))
                        mountPoints = mountPointsOf(value.variant());
                } else if (interface == blockInterface && name == QLatin1String("Drive")) {
                    drive = value.variant().value<QDBusObjectPath>().path().toStdString();
                } else if (interface == driveInterface) {
                    // Created on the first property of the drive interface, whichever it is, so a
                    // drive that reports neither flag is still listed, with both false.
                    if (!driveFacts)
                        driveFacts = UDisksObjects::Drive{};
                    if (name == QLatin1String("Ejectable"))
                        driveFacts->ejectable = value.variant().toBool();
                    else if (name == QLatin1String("CanPowerOff"))
                        driveFacts->canPowerOff = value.variant().toBool();
                }
            }
            all.endMap();
            all.endMapEntry();
        }
        all.endMap();
        all.endMapEntry();
        const std::string key = path.path().toStdString();
        // Objects without the file system interface are dropped here. A Drive value that was not
        // an object path converts to an empty one, which is stored as "/", the mark for no drive.
        if (hasFileSystem)
            objects.fileSystems[key] = {std::move(mountPoints), drive.empty() ? "/" : drive};
        if (driveFacts)
            objects.drives[key] = *driveFacts;
    }
    all.endMap();
    return objects;
}

bool serviceMissing(const QDBusError& error)
{
    // These errors mean that nobody answered, which eject reports as unavailable. Any other error
    // came as an answer, and is reported as refused.
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected ||
           error.type() == QDBusError::NoServer || error.type() == QDBusError::NoReply ||
           error.type() == QDBusError::TimedOut;
}

// Calls `method` with one empty options dictionary (a{sv}) and hands the reply to `then`.
void callWithNoOptions(QDBusConnection& bus, QObject* context, const std::string& path, const QString& interface,
                       const QString& method, std::function<void(const QDBusMessage&)> then)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromStdString(path), interface, method);
    call << QVariantMap();
    // The watcher is a child of the context object and the connection is bound to it too, so
    // destroying that object while a call is pending means `then` never runs.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                         // Deleted later because the watcher is still emitting the signal being
                         // handled; its reply stays readable on the next line.
                         finished->deleteLater();
                         then(finished->reply());
                     });
}

} // namespace

UDisksVolumeService::UDisksVolumeService(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
}

void UDisksVolumeService::eject(const std::string& mountPoint, std::function<void(Result)> done)
{
    // This is the one path on which `done` runs before eject returns; otherwise it runs from a
    // reply handler.
    if (!bus_.isConnected()) {
        done(Result::unavailable);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/UDisks2"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, mountPoint, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    done(serviceMissing(QDBusError(reply)) ? Result::unavailable : Result::refused);
                    return;
                }
                // Found again now: the disk at this mount point may not be the one listed a minute ago.
                const std::optional<UDisksObjects::Target> target = objectsOf(reply).target(mountPoint);
                if (!target) {
                    done(Result::refused);
                    return;
                }
                unmount(*target, done);
            });
}

void UDisksVolumeService::unmount(const UDisksObjects::Target& target, std::function<void(Result)> done)
{
    // The target is captured by value: the reference points into a local of eject's reply handler,
    // which is gone when this reply arrives.
    callWithNoOptions(bus_, this, target.fileSystem, fileSystemInterface, QStringLiteral("Unmount"),
                      [this, target, done](const QDBusMessage& reply) {
                          if (reply.type() == QDBusMessage::ErrorMessage) {
                              // Busy, or not allowed by the desktop's rules: the disk stays as it was.
                              std::fprintf(stderr, "Quorvel: unmounting was refused: %s\n",
                                           reply.errorName().toUtf8().constData());
                              done(Result::refused);
                              return;
                          }
                          releaseDrive(target, done);
                      });
}

void UDisksVolumeService::releaseDrive(const UDisksObjects::Target& target, std::function<void(Result)> done)
{
    // With no drive, or one that can do neither, the unmount was the whole job. When both flags
    // are set, Eject is sent and PowerOff is not.
    if (!target.drive || (!target.eject && !target.powerOff)) {
        done(Result::ejected);
        return;
    }
    // Once unmounted nothing is lost by unplugging, so a drive that will not eject or power off still counts
    // as safe to unplug.
    callWithNoOptions(bus_, this, *target.drive, driveInterface,
                      target.eject ? QStringLiteral("Eject") : QStringLiteral("PowerOff"),
                      [done](const QDBusMessage& reply) {
                          if (reply.type() == QDBusMessage::ErrorMessage)
                              std::fprintf(stderr, "Quorvel: the drive was unmounted but not ejected: %s\n",
                                           reply.errorName().toUtf8().constData());
                          done(Result::ejected);
                      });
}

} // namespace quorvel
