#pragma once
// A short message on the desktop, so that an alarm is seen while the window is minimized or
// covered. Tests record the messages through their own Notifier.

#include <QString>

namespace oravel {

class Notifier {
  public:
    virtual ~Notifier() = default;
    // Posts `summary` with `body`; fails silently when the desktop has no notification service.
    virtual void Notify(const QString& summary, const QString& body) = 0;
};

// Posts through org.freedesktop.Notifications on the session bus, without waiting for its
// answer; nothing happens when there is no session bus or no service on it.
class DesktopNotifier : public Notifier {
  public:
    explicit DesktopNotifier(const QString& appName = QStringLiteral("Oravel"));
    void Notify(const QString& summary, const QString& body) override;

  private:
    QString appName_;
};

}  // namespace oravel
