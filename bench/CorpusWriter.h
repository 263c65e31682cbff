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

    // Writes `count` memos of the corpus's kind straight into the trash: one entry folder
    // per memo, of days ending on `lastDay`, each with its memo file and "meta.txt".
    Summary writeTrash(qint64 count, const QDate &lastDay);
    // Writes one memo of the corpus's kind with this body and no attachments as `seqNumber`
    // of `day`; returns the bytes written.
    qint64 writeMemo(const QDate &day, int seqNumber, const QString &body);
    // A long body of the corpus's sentences in paragraphs, with lists, quotes, code blocks,
    // links and inline tags among them: at least `characters` UTF-16 units, or at least
    // `utf8Bytes` bytes once encoded, whichever is reached first (0: no limit of that kind).
    QString longBody(qint64 characters, qint64 utf8Bytes = 0);

private:
    void writeFile(const QString &path, const QByteArray &content);
    int uniform(int low, int high);
    bool chance(double probability);
    QString sentence();
    QString time();

    DiskPaths m_paths;
    std::mt19937_64 m_random;
};
