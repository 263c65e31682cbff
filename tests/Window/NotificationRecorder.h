/*
 * Subscribes to each given name on construction and appends what arrives to one list, from which
 * names() extracts the names in order of arrival.
 */
#pragma once

#include "Core/Extensions/NotificationCenter.h"

#include <QList>
#include <QObject>

// Collects the notifications of the given names posted while it lives.
class NotificationRecorder {
public:
    explicit NotificationRecorder(const QStringList &names)
    {
        for (const QString &name : names)
            NotificationCenter::shared().observe(name, &m_context,
                                                 [this](const Notification &posted) { notifications.append(posted); });
    }

    QStringList names() const
    {
        QStringList result;
        for (const Notification &posted : notifications)
            result.append(posted.name);
        return result;
    }

    QList<Notification> notifications;

private:
    // Declared after the list, so destroyed before it; being a QObject, it also keeps the recorder
    // from being copied.
    QObject m_context;
};
