#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/MigrationContext.h"

// One step of the memo schema: upgrades a memo from fromVersion() to the next version.
// A step never fails and leaves schemaVersion alone; SchemaMigrator sets it.
class MemoSchemaMigration {
public:
    virtual ~MemoSchemaMigration() = default;

    virtual qint64 fromVersion() const = 0;
    virtual Memo apply(const Memo &memo, const MigrationContext &context) const = 0;
};
