#pragma once

#include "Browser/Trash/TrashBrowserModel.h"
#include "Core/Storage/FileKit.h"
#include "support/DayViewModelFixture.h"

#include <QFile>
#include <QPromise>

// A trash filled through the real view model on a fresh root, and the browser's setup
// with a safety backup the test lets succeed or fail.
class TrashBrowserTest : public DayViewModelTest {
public:
    struct Note {
        QDate day;
        QString body;
        QStringList tags{};
        QString time = QStringLiteral("09:30");
        QStringList attachments{};
    };

    // Why the next backups fail; empty: they succeed.
    QString backupFailure;
    QStringList backedUpOperations;

    // Puts the notes on disk and moves them into the trash, in order.
    QList<DayStore::TrashEntry> trash(const QList<Note> &notes)
    {
        QList<TrashManager::DatedMemo> items;
        QHash<QDate, int> numbers;
        for (const Note &note : notes) {
            Memo memo = StorageTestKit::memo(++numbers[note.day], note.body, note.attachments);
            memo.tags = note.tags;
            memo.time = note.time;
            put(note.day, memo);
            items.append({note.day, memo});
        }
        model->deleteMemos(items);
        settle();
        return model->trashEntries();
    }

    // Stamps the entry as trashed at that moment and reloads the trash.
    void setTrashedAt(const DayStore::TrashEntry &entry, const QDateTime &at)
    {
        QFile meta(paths.trashDir() + QLatin1Char('/') + entry.trashSubdir + QStringLiteral("/meta.txt"));
        ASSERT_TRUE(meta.open(QIODevice::ReadWrite));
        ASSERT_TRUE(meta.setFileTime(at, QFileDevice::FileModificationTime));
    }
    void reloadTrash()
    {
        model->loadTrash();
        settle();
    }

    TrashBrowserModel::Setup setup()
    {
        TrashBrowserModel::Setup made;
        made.viewModel = model.get();
        made.now = [] { return QDateTime(QDate(2025, 5, 31), QTime(12, 0)); };
        made.backup = [this](const QString &operation) {
            backedUpOperations.append(operation);
            QPromise<void> promise;
            promise.start();
            if (!backupFailure.isEmpty())
                promise.setException(std::make_exception_ptr(ZaveloError(operation + QStringLiteral("前自动备份失败，已停止：") + backupFailure)));
            promise.finish();
            return promise.future();
        };
        return made;
    }

    static QStringList bodiesOf(const QList<DayStore::TrashEntry> &entries)
    {
        QStringList result;
        for (const DayStore::TrashEntry &entry : entries)
            result.append(entry.memo.body);
        return result;
    }
};
