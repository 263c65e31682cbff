#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"

#include <QDate>
#include <random>

// Writes a realistic data root for measurements: memos spread over about ten years of
// days, Chinese and English text of varied length with Markdown, links and inline tags,
// nested tags, pinned memos, attachment names and audio transcripts. Every file is written
// through the memo file codec, as plain writes (no write queue, no syncing: it is a
// fixture, not user data). The same seed always gives the same root.
class CorpusWriter {
public:
    struct Summary {
        qint64 memos = 0;
        qint64 days = 0;
        qint64 bytes = 0;
    };

    CorpusWriter(DiskPaths paths, quint64 seed);

    // Writes `memoCount` memos ending on `lastDay`. Throws std::runtime_error when a file
    // cannot be written.
    Summary write(qint64 memoCount, const QDate &lastDay);

    // A body of the corpus's kind: used by the save measurement as well.
    QString body();
    Memo memo(int seqNumber, const QDate &day);

private:
    int uniform(int low, int high);
    bool chance(double probability);
    QString sentence();
    QString time();

    DiskPaths m_paths;
    std::mt19937_64 m_random;
};
