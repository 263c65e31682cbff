/*
 * Sends every notification through the single signal posted(), and each observer's connection
 * filters it by name. post() emits at once on the centre's own thread and queues the delivery from
 * any other.
 */
#include "Core/Extensions/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter::NotificationCenter()
{
    qRegisterMetaType<Notification>();
    // The first use may come from a worker thread; without this move the centre would belong to
    // that worker.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

NotificationCenter &NotificationCenter::shared()
{
    static NotificationCenter *center = new NotificationCenter();
    return *center;
}

void NotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    Notification notification{name, object, userInfo};
    // Here observers living on this thread have run before post() returns.
    if (QThread::currentThread() == thread()) {
        deliver(notification);
        return;
    }
    // The lambda holds its own copy, since the caller's arguments may be gone when it runs.
    QMetaObject::invokeMethod(this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification &notification)
{
    Q_EMIT posted(notification);
}

QMetaObject::Connection NotificationCenter::observe(const QString &name, QObject *context,
                                                    std::function<void(const Notification &)> handler)
{
    // Observing the same name twice calls the handler twice.
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const Notification &notification) {
                       if (notification.name == name)
                           handler(notification);
                   });
}
