/*
 * Carries D-Bus requests to RequestLogic and, for the client side, sends them to a running
 * program. Property writes and the Request method both go through CarryOut, which runs the text,
 * records the status and emits requestDone. Request answers from the outcome it got back, while
 * clients of the properties read state that all of them share. SendRequest is the counterpart: one
 * blocking call of Request whose three return values become a RequestReply.
 */
#include "requests/request_service.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariant>

namespace oravel {

namespace {

// The property getters read slots 0 to 3 for ADDE, TDDE, PDDE and SearchDDE, so the enumerators
// must keep these values.
int IndexOf(RequestItem item) { return static_cast<int>(item); }

// What a client is told of an outcome: its status and the messages about it.
QString StatusOf(const RequestOutcome& outcome) {
    // An accepted request reads "OK" even when its outcome carries a message; Request hands that
    // text over separately in `messages`.
    return outcome.accepted ? QString::fromLatin1(kRequestStatusOk) : outcome.message;
}

// The reason a call failed, in words a user of the command line understands.
QString CallError(const QDBusMessage& reply, const QString& serviceName) {
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return QStringLiteral("The program is not running (nobody holds %1 on the session bus).")
            .arg(serviceName);
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        return QStringLiteral("The program did not answer in time.");
    }
    // Other errors keep the bus's own text; the error name stands in when there is none, so the
    // reason is not blank.
    return reply.errorMessage().isEmpty() ? name : reply.errorMessage();
}

}  // namespace

QString RequestServiceName(const QString& applicationName) {
    QString element;
    // "My App-2" becomes "My_App_2". The ranges are spelled out because bus names are limited to
    // ASCII, while QChar::isLetter would also let accented letters through.
    for (const QChar c : applicationName) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             (c >= u'0' && c <= u'9') || c == u'_';
        element += allowed ? c : u'_';
    }
    // An element of a bus name may be neither empty nor start with a digit: "2Do" becomes "_2Do"
    // and an empty name "_".
    if (element.isEmpty() || element[0].isDigit()) element.prepend(u'_');
    return QStringLiteral("org.oravel.") + element;
}

RequestService::RequestService(RequestLogic& requests, QObject* parent)
    : QObject(parent), requests_(requests) {}

RequestService::~RequestService() { Unregister(); }

bool RequestService::Register(const QDBusConnection& connection, const QString& serviceName,
                              QString* error) {
    // An earlier registration is given up first, so it is gone even when the new one fails.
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
    // The object goes up before the name is taken, so a client that sees the name finds the object
    // behind it. Of the slots, only those marked Q_SCRIPTABLE are exported.
    if (!bus.registerObject(
            QString::fromLatin1(kRequestObjectPath), this,
            QDBusConnection::ExportAllProperties | QDBusConnection::ExportScriptableSlots)) {
        return fail(QStringLiteral("The object path / is taken on this connection."));
    }
    if (!bus.registerService(serviceName)) {
        bus.unregisterObject(QString::fromLatin1(kRequestObjectPath));
        return fail(QStringLiteral("The name %1 is taken on the session bus: ").arg(serviceName) +
                    bus.lastError().message());
    }
    // Stored only after both steps succeeded, since Unregister relies on these members to undo
    // them.
    connection_ = bus;
    serviceName_ = serviceName;
    registered_ = true;
    return true;
}

void RequestService::Unregister() {
    if (!registered_) return;
    connection_.unregisterService(serviceName_);
    connection_.unregisterObject(QString::fromLatin1(kRequestObjectPath));
    registered_ = false;
}

RequestOutcome RequestService::CarryOut(RequestItem item, const QString& text) {
    const int index = IndexOf(item);
    items_[index] = text;
    // An empty text does nothing (a search's gives the last result back).
    const RequestOutcome outcome = requests_.Run(item, text);
    // Status and signal stay as they were, so reading back with an empty text does not wipe the
    // last request's status.
    if (text.isEmpty()) return outcome;
    items_[index].clear();
    status_ = StatusOf(outcome);
    emit requestDone(RequestItemName(item), outcome.accepted, outcome.message);
    return outcome;
}

QString RequestService::Request(const QString& item, const QString& text, QStringList& messages,
                                QString& result) {
    messages.clear();
    result.clear();
    RequestItem which = RequestItem::ADDE;
    // An unknown name is answered here without reaching CarryOut, so Status keeps its value and
    // requestDone is not emitted.
    if (!RequestItemFromName(item, which)) {
        const QString refusal =
            QStringLiteral("There is no item \"%1\": ADDE, TDDE, PDDE or SearchDDE.").arg(item);
        messages << refusal;
        return refusal;
    }
    // Everything below comes from this request's own outcome, never from the properties a
    // request of another client may have changed meanwhile.
    const RequestOutcome outcome = CarryOut(which, text);
    if (!outcome.message.isEmpty()) messages << outcome.message;
    if (which == RequestItem::SearchDDE) result = outcome.result;
    return StatusOf(outcome);
}

RequestReply SendRequest(const QDBusConnection& connection, const QString& serviceName,
                         RequestItem item, const QString& text, int timeoutMs) {
    QDBusConnection bus = connection;
    RequestReply reply;
    if (!bus.isConnected()) {
        reply.error =
            QStringLiteral("Not connected to the session bus: ") + bus.lastError().message();
        return reply;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName, QString::fromLatin1(kRequestObjectPath),
        QString::fromLatin1(kRequestInterface), QStringLiteral("Request"));
    call << RequestItemName(item) << text;
    // BlockWithGui keeps the caller's event loop running, so its own slots may be entered before
    // this returns.
    const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, timeoutMs);
    const QList<QVariant> values = answer.arguments();
    if (answer.type() != QDBusMessage::ReplyMessage || values.size() != 3) {
        reply.error = answer.type() == QDBusMessage::ReplyMessage
                          ? QStringLiteral("The program gave an answer of the wrong form.")
                          : CallError(answer, serviceName);
        return reply;
    }
    // The slot's return value comes first, then its reference parameters in their declared order.
    reply.status = values[0].toString();
    reply.messages = values[1].toStringList();
    reply.result = values[2].toString();
    // Set for refused requests too: it says only that an answer arrived, and Accepted() looks at
    // the status as well.
    reply.delivered = true;
    return reply;
}

}  // namespace oravel
