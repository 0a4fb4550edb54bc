#include "platform/notify/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace oravel {

namespace {
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
}  // namespace

DesktopNotifier::DesktopNotifier(const QString& appName) : appName_(appName) {}

void DesktopNotifier::Notify(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default). Sent without waiting for the answer: a missing service is an error
    // reply nobody reads, and a service the bus starts on demand gets the call.
    call << appName_ << uint(0) << QString() << summary << body << QStringList() << QVariantMap()
         << int(-1);
    bus.send(call);
}

}  // namespace oravel
