#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/StorageClock.h"
#include "support/TempRoot.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Small builders shared by the storage tests.
namespace StorageTestKit {

inline const QDate day1(2024, 3, 5);
inline const QDate day2(2024, 3, 6);

// A memo as the application writes it: identity, schema 2, both times set.
inline Memo memo(int seqNumber, const QString &body, const QStringList &attachments = {})
{
    Memo m;
    m.memoId = Memo::makeMemoId();
    m.schemaVersion = 2;
    m.createdAt = QStringLiteral("2024-03-05T09:30:00+08:00");
    m.updatedAt = m.createdAt;
    m.source = QStringLiteral("zavelo");
    m.seqNumber = seqNumber;
    m.time = QStringLiteral("09:30");
    m.body = body;
    m.setAttachments(attachments);
    return m;
}

inline QString dayRelative(const QDate &day, const QString &name)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('/') + name;
}

// Puts the memo's file on disk directly, as another writer would.
inline void put(const TempRoot &root, const QDate &day, const Memo &m)
{
    root.write(dayRelative(day, DiskPaths::memoFileName(m.seqNumber)), MemoStore::markdownDocument(m).toUtf8());
}

// Every file below the root with its bytes: a before/after picture of the disk.
inline QMap<QString, QByteArray> snapshot(const TempRoot &root)
{
    QMap<QString, QByteArray> files;
    for (const QString &file : root.files())
        files.insert(file, root.read(file));
    return files;
}

// A clock the test moves by hand.
class ManualClock {
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000))
        : m_now(std::make_shared<QDateTime>(std::move(start)))
    {
    }
    StorageClock clock() const
    {
        return [now = m_now] { return *now; };
    }
    void set(const QDateTime &moment) { *m_now = moment; }
    void advanceMs(qint64 ms) { *m_now = m_now->addMSecs(ms); }
    QDateTime now() const { return *m_now; }

private:
    std::shared_ptr<QDateTime> m_now;
};

// Runs `step` and returns the error it throws as the given type, failing when it throws
// nothing or something else.
template <typename Error>
std::optional<Error> caught(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Error &error) {
        return error;
    } catch (const std::exception &other) {
        ADD_FAILURE() << "unexpected error: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "expected an error";
    return std::nullopt;
}

} // namespace StorageTestKit
