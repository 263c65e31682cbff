#pragma once

#include "Core/Storage/MemoSchemaMigration.h"

// A version step that changes nothing but the version number.
class NoOpMigration : public MemoSchemaMigration {
public:
    explicit NoOpMigration(qint64 fromVersion) : m_fromVersion(fromVersion) {}

    qint64 fromVersion() const override { return m_fromVersion; }
    Memo apply(const Memo &memo, const MigrationContext &) const override { return memo; }

private:
    qint64 m_fromVersion;
};
