#pragma once

#include <QDate>

// What a schema step may know about the memo it upgrades besides the memo itself.
struct MigrationContext {
    QDate directoryDate; // the day whose folder holds the memo
};
