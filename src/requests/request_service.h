#pragma once
// The running program's request interface on the D-Bus session bus: service "org.oravel." +
// the application name (org.oravel.Oravel), object "/", interface org.oravel.Oravel.
//
//   Request(item, text) -> (status, messages, result)
//                                carries one request out and answers in the same reply:
//                                "OK" or why it was refused, the messages about it, and a
//                                search's result. Several clients at once each get their own.
//
// The properties are the items of the old add and search protocol, kept for clients that
// use it:
//
//   ADDE, TDDE, PDDE, SearchDDE  read/write: setting a non-empty text runs the request; the
//                                item reads empty again once it is done (the Set call returns
//                                only then)
//   ResultDDE                    read: the result of the last search
//   Status                       read: "OK" when the last request was carried out, else why not
//
// Status and ResultDDE belong to the last request of any client, so a client that reads them
// after its Set may read another client's answer; Request has no such race.
// The protocol and examples are in docs/scripting.md.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include "requests/request_logic.h"

namespace oravel {

inline constexpr char kRequestInterface[] = "org.oravel.Oravel";
inline constexpr char kRequestObjectPath[] = "/";
inline constexpr char kRequestStatusOk[] = "OK";

// The service name of a program: "org.oravel." + its name, characters a bus name cannot hold
// replaced by "_" (org.oravel.Oravel for "Oravel").
QString RequestServiceName(const QString& applicationName = QStringLiteral("Oravel"));

// What a client got back from the running program.
struct RequestReply {
    bool delivered = false;  // false: the program could not be reached (see `error`)
    QString error;           // why not: no such service, timeout, ...
    QString status;          // "OK", or why the request was refused
    QStringList messages;    // the messages about the request
    QString result;          // a search's result
    bool Accepted() const { return delivered && status == QLatin1String("OK"); }
};

// Carries `text` out as `item` through the service's Request method. Waits up to `timeoutMs`
// for the answer, letting events run meanwhile (the program may be showing a message about
// the request).
RequestReply SendRequest(const QDBusConnection& connection, const QString& serviceName,
                         RequestItem item, const QString& text, int timeoutMs = 600000);

class RequestService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.oravel.Oravel")
    Q_PROPERTY(QString ADDE READ adde WRITE setAdde)
    Q_PROPERTY(QString TDDE READ tdde WRITE setTdde)
    Q_PROPERTY(QString PDDE READ pdde WRITE setPdde)
    Q_PROPERTY(QString SearchDDE READ searchDde WRITE setSearchDde)
    Q_PROPERTY(QString ResultDDE READ resultDde)
    Q_PROPERTY(QString Status READ status)

  public:
    explicit RequestService(RequestLogic& requests, QObject* parent = nullptr);
    ~RequestService() override;

    // Exports the object at "/" on `connection` and takes `serviceName`. False, with the
    // reason in `error`, when either is refused (another copy holds the name); nothing stays
    // registered then.
    bool Register(const QDBusConnection& connection, const QString& serviceName,
                  QString* error = nullptr);
    void Unregister();
    bool Registered() const { return registered_; }

    // Runs a request as a client's Set would (the running program's own callers use it too).
    void Poke(RequestItem item, const QString& text) { (void)CarryOut(item, text); }

    QString adde() const { return items_[0]; }
    QString tdde() const { return items_[1]; }
    QString pdde() const { return items_[2]; }
    QString searchDde() const { return items_[3]; }
    QString resultDde() const { return requests_.Result(); }
    QString status() const { return status_; }
    void setAdde(const QString& text) { Poke(RequestItem::ADDE, text); }
    void setTdde(const QString& text) { Poke(RequestItem::TDDE, text); }
    void setPdde(const QString& text) { Poke(RequestItem::PDDE, text); }
    void setSearchDde(const QString& text) { Poke(RequestItem::SearchDDE, text); }

  public slots:
    // The method of the interface: `item` by its name, the answer in the same reply. The
    // status is "OK" or why the request was refused; `messages` are the texts about it.
    Q_SCRIPTABLE QString Request(const QString& item, const QString& text, QStringList& messages,
                                 QString& result);

  signals:
    // After every request: the item's name, whether it was carried out, and why not.
    void requestDone(const QString& item, bool accepted, const QString& message);

  private:
    RequestOutcome CarryOut(RequestItem item, const QString& text);

    RequestLogic& requests_;
    QString items_[4];
    QString status_;
    bool registered_ = false;
    QDBusConnection connection_{QString()};
    QString serviceName_;
};

}  // namespace oravel
