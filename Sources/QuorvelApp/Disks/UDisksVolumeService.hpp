#pragma once
// Ejecting through UDisks2 on the system bus: the file system mounted at the mount point is looked up at the
// moment of the eject (never a path or name built into a command), unmounted, and its drive ejected or
// powered off. The desktop's polkit rules decide whether this user may; every call is asynchronous, so the
// main thread never waits on the bus. Without a system bus, or without the service on it, the answer is
// "unavailable".

#include "QuorvelApp/Disks/UDisksObjects.hpp"
#include "QuorvelCore/Storage/VolumeService.hpp"

#include <QDBusConnection>
#include <QObject>

namespace quorvel {

class UDisksVolumeService final : public QObject, public VolumeService {
public:
    explicit UDisksVolumeService(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    void eject(const std::string& mountPoint, std::function<void(Result)> done) override;

private:
    void unmount(const UDisksObjects::Target& target, std::function<void(Result)> done);
    void releaseDrive(const UDisksObjects::Target& target, std::function<void(Result)> done);

    QDBusConnection bus_;
};

} // namespace quorvel
