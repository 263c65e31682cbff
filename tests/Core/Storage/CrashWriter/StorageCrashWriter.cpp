// Writes a stream of new memos and commits into one day of a data root until it is
// killed. After each change returns, it prints "<number> <memo id> <revision>", so the
// process that kills it knows which changes were complete.
//
//   StorageCrashWriter <root> <seed>

#include "CrashWriterBody.h"

#include "Core/Storage/DayStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    QRandomGenerator random(arguments.at(2).toUInt());
    DayStore store{DiskPaths(arguments.at(1))};
    const QDate day(2024, 3, 5);

    // Bodies up to 256 KB, so that writing the files is a good part of each change and
    // a kill often lands inside it.
    const auto nextLength = [&] { return int(random.bounded(256 * 1024)); };
    QList<Memo> memos = store.listMemos(day);
    for (;;) {
        Memo result;
        if (memos.size() < 2 || (memos.size() < 4 && random.bounded(3) == 0)) {
            result = store.createMemo(day, {.body = CrashWriterBody::make(0, nextLength())});
            memos.append(result);
        } else {
            Memo &base = memos[random.bounded(int(memos.size()))];
            Memo next = base;
            next.body = CrashWriterBody::make(CrashWriterBody::revision(base.body).value_or(0) + 1, nextLength());
            store.commitMemo(next, day, base);
            base = next;
            result = next;
        }
        std::printf("%d %s %d\n", result.seqNumber, qPrintable(result.memoId.value_or(QString())),
                    CrashWriterBody::revision(result.body).value_or(-1));
        std::fflush(stdout);
    }
}
