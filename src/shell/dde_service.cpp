/*
 * Carries requests over D-Bus by way of property writes, with both the serving and the calling
 * side here. On the server, Register exports the object and claims the name; a client's Set then
 * reaches Poke through the property setters, and Poke runs the request before the Set call
 * returns. The outcome stays in status_ and in the request handler's result. SendDdeRequest is the
 * client side: one Set to run the request, then two Gets to fetch the status and the result.
 */
#include "shell/dde_service.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace oravel {

namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

// The enum value doubles as the slot in items_, so its order must match the getters, which read
// slots 0 to 3 directly.
int IndexOf(DdeItem item) { return static_cast<int>(item); }

QDBusMessage PropertyCall(const QString& serviceName, const char* method) {
    return QDBusMessage::createMethodCall(serviceName, QString::fromLatin1(kDdeObjectPath),
                                          QString::fromLatin1(kPropertiesInterface),
                                          QString::fromLatin1(method));
}

// The reason a call failed, in words a user of the command line understands.
QString CallError(const QDBusMessage& reply, const QString& serviceName) {
    const QString name = reply.errorName();
    // Both errors mean that no program owns the service name, so they share one message.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return QStringLiteral("The program is not running (nobody holds %1 on the session bus).")
            .arg(serviceName);
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        return QStringLiteral("The program did not answer in time.");
    }
    return reply.errorMessage().isEmpty() ? name : reply.errorMessage();
}

}  // namespace

// Replaces each character outside ASCII letters, digits and underscore, so "My App" becomes
// "org.oravel.My_App".
QString DdeServiceName(const QString& applicationName) {
    QString element;
    for (const QChar c : applicationName) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             (c >= u'0' && c <= u'9') || c == u'_';
        element += allowed ? c : u'_';
    }
    // An element of a bus name may be neither empty nor start with a digit: "3D" becomes "_3D".
    if (element.isEmpty() || element[0].isDigit()) element.prepend(u'_');
    return QStringLiteral("org.oravel.") + element;
}

DdeService::DdeService(DdeRequests& requests, QObject* parent)
    : QObject(parent), requests_(requests) {}

DdeService::~DdeService() { Unregister(); }

bool DdeService::Register(const QDBusConnection& connection, const QString& serviceName,
                          QString* error) {
    // Drops an earlier registration first, so a failure below leaves the service unregistered and
    // not on its old name.
    Unregister();
    QDBusConnection bus = connection;
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!bus.isConnected()) {
        return fail(QStringLiteral("Not connected to the session bus: ") +
                    bus.lastError().message());
    }
    // The object is exported before the name is claimed, so a client that sees the name already
    // finds the object behind it.
    if (!bus.registerObject(QString::fromLatin1(kDdeObjectPath), this,
                            QDBusConnection::ExportAllProperties)) {
        return fail(QStringLiteral("The object path / is taken on this connection."));
    }
    if (!bus.registerService(serviceName)) {
        // Undoes the export, so that a refused name leaves nothing behind on the connection.
        bus.unregisterObject(QString::fromLatin1(kDdeObjectPath));
        return fail(QStringLiteral("The name %1 is taken on the session bus: ").arg(serviceName) +
                    bus.lastError().message());
    }
    connection_ = bus;
    serviceName_ = serviceName;
    registered_ = true;
    return true;
}

void DdeService::Unregister() {
    // Makes repeated calls harmless; Register and the destructor both call this without checking
    // first.
    if (!registered_) return;
    connection_.unregisterService(serviceName_);
    connection_.unregisterObject(QString::fromLatin1(kDdeObjectPath));
    registered_ = false;
}

// The item holds its text while the request runs and is empty again afterwards. An empty text runs
// nothing and leaves the last status as it was.
void DdeService::Poke(DdeItem item, const QString& text) {
    const int index = IndexOf(item);
    items_[index] = text;
    if (text.isEmpty()) return;
    const DdeOutcome outcome = requests_.Run(item, text);
    items_[index].clear();
    status_ = outcome.accepted ? QString::fromLatin1(kDdeStatusOk) : outcome.message;
    // Emitted last, so that a listener already sees the cleared item and the new status.
    emit requestDone(DdeItemName(item), outcome.accepted, outcome.message);
}

DdeReply SendDdeRequest(const QDBusConnection& connection, const QString& serviceName, DdeItem item,
                        const QString& text, int timeoutMs) {
    QDBusConnection bus = connection;
    DdeReply reply;
    if (!bus.isConnected()) {
        reply.error =
            QStringLiteral("Not connected to the session bus: ") + bus.lastError().message();
        return reply;
    }
    QDBusMessage set = PropertyCall(serviceName, "Set");
    // Set expects its value as a D-Bus variant, so the text is wrapped; a bare QString would be
    // sent as a plain string and not match the signature.
    set << QString::fromLatin1(kDdeInterface) << DdeItemName(item)
        << QVariant::fromValue(QDBusVariant(text));
    // The timeout applies to each call separately, so the Set and the two Gets together may take
    // up to three times as long.
    const QDBusMessage setReply = bus.call(set, QDBus::BlockWithGui, timeoutMs);
    if (setReply.type() != QDBusMessage::ReplyMessage) {
        reply.error = CallError(setReply, serviceName);
        return reply;
    }
    auto get = [&](const char* property, QString& value) {
        QDBusMessage call = PropertyCall(serviceName, "Get");
        call << QString::fromLatin1(kDdeInterface) << QString::fromLatin1(property);
        const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, timeoutMs);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
            reply.error = CallError(answer, serviceName);
            return false;
        }
        // The answer is a variant inside the argument list, so it is unwrapped twice before it
        // becomes text.
        value = answer.arguments().first().value<QDBusVariant>().variant().toString();
        return true;
    };
    // The reads follow the Set because its answer arrives only after the request has run. If the
    // status cannot be read, the result is not asked for.
    if (!get("Status", reply.status) || !get(kResultItem, reply.result)) return reply;
    reply.delivered = true;
    return reply;
}

}  // namespace oravel
