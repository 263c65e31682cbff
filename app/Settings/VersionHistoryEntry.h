#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One release of the built-in release notes.
struct VersionHistoryEntry {
    QString version;
    // "yyyy-MM-dd", shown as is.
    QString date;
    QString title;
    QStringList items;

    // The releases, newest first.
    static const QList<VersionHistoryEntry> &builtIn();
};
