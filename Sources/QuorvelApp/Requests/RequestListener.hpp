#pragma once
// Owns the app's name on the user's session bus and hears the two requests other programs may send. Only
// callers of the same user whose executable is the installed companion tool or shortcut command of this
// app's bundle are heard; everything else is dropped without a word. What is heard goes to the app model,
// which still throttles it and still asks the person.

#include "QuorvelApp/Model/AppModel.hpp"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <filesystem>

namespace quorvel {

class RequestListener : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.quorvel.Requests")

public:
    // `contents` is the bundle's "Contents" folder whose tools may ask.
    RequestListener(AppModel& model, std::filesystem::path contents,
                    QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Takes the name and serves the object; false when the bus or the name is not available.
    bool start();

    // Whether the caller of the request being handled may ask.
    bool callerIsAllowed() const;

public Q_SLOTS:
    Q_SCRIPTABLE void AskToQuit(const QString& appName);
    Q_SCRIPTABLE void QuitBusiest();

private:
    AppModel& model_;
    std::filesystem::path contents_;
    QDBusConnection connection_;
};

} // namespace quorvel
