#pragma once

#include "Core/Storage/MemoSchemaMigration.h"

#include <QString>
#include <functional>

// Version 0 to 1: gives a memo written before memo identities existed an identity,
// creation and update times and a source. Fields already present stay as they are.
class IdentityBackfillMigration : public MemoSchemaMigration {
public:
    // Returns a new memo id; callable from any thread.
    using IdProvider = std::function<QString()>;

    explicit IdentityBackfillMigration(IdProvider idProvider = &Memo::makeMemoId);

    qint64 fromVersion() const override { return 0; }
    // A missing or empty memoId gets a new id; a missing createdAt the day's date at the
    // memo's time (an empty one stays empty); a missing updatedAt the createdAt; a
    // missing or empty source "zavelo".
    Memo apply(const Memo &memo, const MigrationContext &context) const override;

private:
    // The day at the first two numbers of `time` ("09:30:45" is 09:30:00, out-of-range
    // values roll over into the next unit), or its midnight when `time` holds fewer than
    // two numbers; ISO 8601 with the local offset.
    static QString legacyTimestamp(const QDate &directoryDate, const QString &time);

    IdProvider m_idProvider;
};
