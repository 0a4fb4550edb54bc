#pragma once
// The running program's request interface on the D-Bus session bus: service "org.oravel." +
// the application name (org.oravel.Oravel), object "/", interface org.oravel.Oravel. Its
// properties are the items of the old add and search protocol:
//
//   ADDE, TDDE, PDDE, SearchDDE  read/write: setting a non-empty text runs the request; the
//                                item reads empty again once it is done (the Set call returns
//                                only then)
//   ResultDDE                    read: the result of the last search
//   Status                       read: "OK" when the last request was carried out, else why not
//
// The protocol and examples are in docs/scripting.md.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "shell/dde_requests.h"

namespace oravel {

inline constexpr char kDdeInterface[] = "org.oravel.Oravel";
inline constexpr char kDdeObjectPath[] = "/";
inline constexpr char kDdeStatusOk[] = "OK";

// The service name of a program: "org.oravel." + its name, characters a bus name cannot hold
// replaced by "_" (org.oravel.Oravel for "Oravel").
QString DdeServiceName(const QString& applicationName = QStringLiteral("Oravel"));

// What a client got back from the running program.
struct DdeReply {
    bool delivered = false;  // false: the program could not be reached (see `error`)
    QString error;           // why not: no such service, timeout, ...
    QString status;          // the Status after the request: "OK" or why it was refused
    QString result;          // ResultDDE after the request
    bool Accepted() const { return delivered && status == QLatin1String("OK"); }
};

// Sets `item` to `text` on the service, then reads Status and ResultDDE back. Waits up to
// `timeoutMs` for each answer, letting events run meanwhile (the program may be showing a
// message about the request).
DdeReply SendDdeRequest(const QDBusConnection& connection, const QString& serviceName, DdeItem item,
                        const QString& text, int timeoutMs = 600000);

class DdeService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.oravel.Oravel")
    Q_PROPERTY(QString ADDE READ adde WRITE setAdde)
    Q_PROPERTY(QString TDDE READ tdde WRITE setTdde)
    Q_PROPERTY(QString PDDE READ pdde WRITE setPdde)
    Q_PROPERTY(QString SearchDDE READ searchDde WRITE setSearchDde)
    Q_PROPERTY(QString ResultDDE READ resultDde)
    Q_PROPERTY(QString Status READ status)

  public:
    explicit DdeService(DdeRequests& requests, QObject* parent = nullptr);
    ~DdeService() override;

    // Exports the object at "/" on `connection` and takes `serviceName`. False, with the
    // reason in `error`, when either is refused (another copy holds the name); nothing stays
    // registered then.
    bool Register(const QDBusConnection& connection, const QString& serviceName,
                  QString* error = nullptr);
    void Unregister();
    bool Registered() const { return registered_; }

    // Runs a request as a client's Set would (the running program's own callers use it too).
    void Poke(DdeItem item, const QString& text);

    QString adde() const { return items_[0]; }
    QString tdde() const { return items_[1]; }
    QString pdde() const { return items_[2]; }
    QString searchDde() const { return items_[3]; }
    QString resultDde() const { return requests_.Result(); }
    QString status() const { return status_; }
    void setAdde(const QString& text) { Poke(DdeItem::ADDE, text); }
    void setTdde(const QString& text) { Poke(DdeItem::TDDE, text); }
    void setPdde(const QString& text) { Poke(DdeItem::PDDE, text); }
    void setSearchDde(const QString& text) { Poke(DdeItem::SearchDDE, text); }

  signals:
    // After every request: the item's name, whether it was carried out, and why not.
    void requestDone(const QString& item, bool accepted, const QString& message);

  private:
    DdeRequests& requests_;
    QString items_[4];
    QString status_;
    bool registered_ = false;
    QDBusConnection connection_{QString()};
    QString serviceName_;
};

}  // namespace oravel
