#pragma once

#include "Core/Models/Memo.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

// One saved version of a memo as the version history lists it.
struct VersionEntry {
    // New on every listing; identifies the row only.
    QUuid id = QUuid::createUuid();
    // The moment of saving, from the file name.
    QDateTime timestamp;
    // The version parsed as a memo, with the number that was asked for.
    Memo memo;
    // The file's path relative to ".versions": "by-id/<identity folder>/<file>", or
    // "<older folder>/<file>" for versions of the older layout.
    QString filename;
};
