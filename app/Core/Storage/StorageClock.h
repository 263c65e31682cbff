#pragma once

#include <QDateTime>
#include <functional>

// The present moment as the stores see it. Stores take one so that tests can set the
// time of version names, deletion folders and new memos; the default is the real clock.
using StorageClock = std::function<QDateTime()>;

inline StorageClock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
