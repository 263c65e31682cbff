#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUuid>

// One share request of the focus editor: what the share card shows. Every request gets a
// fresh id, so sharing the same text twice presents the card again.
struct FocusSharePayload {
    QUuid id = QUuid::createUuid();
    QString bodyText;
    QDate date;
    QString time;
    QStringList tags;
};
