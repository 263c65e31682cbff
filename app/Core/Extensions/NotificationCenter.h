#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// One notification: its name, an optional object and optional user information.
struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};
Q_DECLARE_METATYPE(Notification)

// The process-wide notification centre. Notifications are delivered on the main thread:
// a post from another thread hops to it first. Observers are tied to a context object
// and stop receiving when it is destroyed.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter &shared();

    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});

    // Calls handler for every notification named `name` while `context` lives.
    QMetaObject::Connection observe(const QString &name, QObject *context,
                                    std::function<void(const Notification &)> handler);

Q_SIGNALS:
    void posted(const Notification &notification);

private:
    NotificationCenter();
    void deliver(const Notification &notification);
};
