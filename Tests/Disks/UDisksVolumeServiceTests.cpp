/*
 * Tests the step from mount point to drive on plain data, then whole ejects over D-Bus, both
 * without a disk service and against a fake one that lives in this process. ejectAndWait runs an
 * event loop until the callback answers, and the fake's replies are handled meanwhile. The tests
 * share one session bus, so the test that registers the service name gives it up at its end;
 * otherwise the test that expects no service could find one.
 */
#include "QuorvelApp/Disks/UDisksVolumeService.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Creates the application on the first call and returns the same one afterwards. argc and argv are
// static too because QCoreApplication keeps referring to them for as long as it lives.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "DisksBusTests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Turns the callback into a return value. If no answer arrives within the time limit the result is
// nullopt, which fails the caller's comparison.
std::optional<VolumeService::Result> ejectAndWait(UDisksVolumeService& service, const std::string& mountPoint)
{
    std::optional<VolumeService::Result> answer;
    QEventLoop loop;
    service.eject(mountPoint, [&](VolumeService::Result result) {
        answer = result;
        loop.quit();
    });
    // The callback may already have run inside eject. Its quit() would then have had no effect on
    // a loop that was not yet running, and exec() would wait for the full 30 seconds.
    if (!answer) {
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit); // a bound on a hang, not on speed
        loop.exec();
    }
    return answer;
}

TEST(UDisksObjects, FindsTheFileSystemAndWhatToDoWithItsDrive)
{
    UDisksObjects objects;
    objects.fileSystems["/block/sdb1"] = {{"/media/ada/My Stick"}, "/drives/Stick"};
    // The second mount point is the one looked up below, so a match on the first entry alone is
    // not enough.
    objects.fileSystems["/block/sdc1"] = {{"/media/ada/Disk", "/mnt/again"}, "/drives/Disk"};
    // A drive path of "/" means that the file system has no drive, so the target carries nullopt
    // and neither action.
    objects.fileSystems["/block/loop0"] = {{"/mnt/image"}, "/"};
    objects.drives["/drives/Stick"] = {true, true};
    objects.drives["/drives/Disk"] = {false, true};
    // The stick's drive allows both ejecting and powering off, {true, true}, and the target asks
    // for the eject alone, {true, false}. The disk cannot be ejected, so its target asks for
    // power-off.
    EXPECT_EQ(objects.target("/media/ada/My Stick"),
              (UDisksObjects::Target{"/block/sdb1", std::string("/drives/Stick"), true, false}));
    EXPECT_EQ(objects.target("/mnt/again"),
              (UDisksObjects::Target{"/block/sdc1", std::string("/drives/Disk"), false, true}));
    EXPECT_EQ(objects.target("/mnt/image"), (UDisksObjects::Target{"/block/loop0", std::nullopt, false, false}));
    // A parent directory of a mount point is no match; the path has to be equal.
    EXPECT_EQ(objects.target("/media/ada"), std::nullopt);
}

// No disk service answers on this bus (as on a machine without UDisks2): the eject says so instead of
// claiming the disk is busy.
TEST(UDisksVolumeService, WithoutTheServiceTheAnswerIsUnavailable)
{
    // Qt D-Bus needs an application object before connections are used and replies are delivered.
    application();
    UDisksVolumeService onSession(QDBusConnection::sessionBus());
    EXPECT_EQ(ejectAndWait(onSession, "/media/ada/Stick"), VolumeService::Result::unavailable);

    // Here the bus itself cannot be reached, while above the bus may answer but has no such
    // service. Both have to give the same result.
    UDisksVolumeService nowhere(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                              QStringLiteral("nowhere")));
    EXPECT_EQ(ejectAndWait(nowhere, "/media/ada/Stick"), VolumeService::Result::unavailable);
}

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

// A small disk service on the private bus: one stick whose file system is mounted at a path with a space, a
// quote and a "$(…)" in it, and whose unmount answers busy when asked to.
class FakeUDisks final : public QDBusVirtualObject {
public:
    static constexpr const char* fileSystem = "/org/freedesktop/UDisks2/block_devices/sdb1";
    static constexpr const char* drive = "/org/freedesktop/UDisks2/drives/Stick";
    static constexpr const char* mountPoint = "/media/ada/My \"Stick\" $(reboot)";

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Recorded before any reply is chosen, so calls shows the order of requests, including
        // those that are answered with an error.
        calls.push_back((message.member() + " " + message.path()).toStdString());
        if (message.member() == QLatin1String("GetManagedObjects")) {
            // UDisks2 sends mount points as byte arrays that end in a zero byte. The added '\0'
            // reproduces this, so the service has to strip it before it can match the path.
            QVariantMap fileSystemProperties{
                {QStringLiteral("MountPoints"), QVariant::fromValue(QByteArrayList{QByteArray(mountPoint) + '\0'})}};
            QVariantMap blockProperties{{QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive))}};
            QVariantMap driveProperties{{QStringLiteral("Ejectable"), true}, {QStringLiteral("CanPowerOff"), true}};
            ManagedObjects objects;
            objects[QDBusObjectPath(fileSystem)] = {{QStringLiteral("org.freedesktop.UDisks2.Filesystem"), fileSystemProperties},
                                                    {QStringLiteral("org.freedesktop.UDisks2.Block"), blockProperties}};
            objects[QDBusObjectPath(drive)] = {{QStringLiteral("org.freedesktop.UDisks2.Drive"), driveProperties}};
            connection.send(message.createReply(QVariant::fromValue(objects)));
            return true;
        }
        if (message.member() == QLatin1String("Unmount") && busy) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                                     QStringLiteral("Target is busy")));
            return true;
        }
        // Unmount, when not busy, and Eject succeed with an empty reply. Returning true tells Qt
        // that the message has been answered.
        connection.send(message.createReply());
        return true;
    }

    bool busy = false;
    std::vector<std::string> calls;
};

// The whole eject over the bus: the file system is found by its mount point at this moment, unmounted, and its
// drive ejected; a busy unmount stops there and is reported as refused.
TEST(UDisksVolumeService, UnmountsThenEjectsTheDriveFoundNow)
{
    application();
    // Qt D-Bus cannot marshal these nested types until they are registered, so this has to precede
    // the first GetManagedObjects reply.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    // A second, separately named connection gives the fake its own address on the bus, apart from
    // the one the service under test uses.
    QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-udisks"));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.UDisks2")));
    FakeUDisks fake;
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), &fake,
                                             QDBusConnection::SubPath));

    UDisksVolumeService service(QDBusConnection::sessionBus());
    EXPECT_EQ(ejectAndWait(service, FakeUDisks::mountPoint), VolumeService::Result::ejected);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"GetManagedObjects /org/freedesktop/UDisks2",
                                                    std::string("Unmount ") + FakeUDisks::fileSystem,
                                                    std::string("Eject ") + FakeUDisks::drive}));

    fake.calls.clear();
    fake.busy = true;
    EXPECT_EQ(ejectAndWait(service, FakeUDisks::mountPoint), VolumeService::Result::refused);
    // The two calls are GetManagedObjects and Unmount.
    EXPECT_EQ(fake.calls.size(), 2u); // no eject after a refused unmount

    fake.calls.clear();
    // busy is still true but plays no part: no file system has this mount point, so the eject is
    // refused after the lookup, its single call.
    EXPECT_EQ(ejectAndWait(service, "/media/ada/Other"), VolumeService::Result::refused);
    EXPECT_EQ(fake.calls.size(), 1u);
    server.unregisterService(QStringLiteral("org.freedesktop.UDisks2"));
}

} // namespace
} // namespace quorvel
