#pragma once

#include "Core/Storage/Search/FileStamp.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class DiskPaths;

// The stamps of every memo file of a data root: for each day folder, every non-hidden
// regular file (links followed) whose extension is exactly "md", keyed by day and file name
// ("2025-03-14" / "007.md"): the files a day's listing reads. Two signatures are equal when they hold the same keys with equal stamps;
// the search index compares the signature its cache was built from with a fresh scan to
// notice files that other programs wrote.
class DiskSignature {
public:
    struct Key {
        // The day's Julian day number: with the name's number, eight bytes, so an entry of a
        // hundred thousand takes 32 bytes rather than 40.
        qint32 day = 0;
        quint32 fileNameId = 0; // a memo file name by its digits, any other by its number in a process-wide table

        Key() = default;
        Key(const QDate &date, quint32 nameId)
            : day(qint32(date.toJulianDay()))
            , fileNameId(nameId)
        {
        }

        bool operator==(const Key &other) const = default;
        bool operator<(const Key &other) const
        {
            return day != other.day ? day < other.day : fileNameId < other.fileNameId;
        }
    };

    // Scans the folders of `days`, in parallel. A folder that cannot be listed adds
    // nothing; a file whose stamp cannot be read is left out. Throws CancellationError
    // when the calling thread's work is asked to stop (a quit) before every folder is
    // scanned.
    static DiskSignature scan(const DiskPaths &paths, const QList<QDate> &days);
    // The signature of one day folder.
    static DiskSignature scanDay(const DiskPaths &paths, const QDate &day);
    // The signature of one day from the stamps of its memo files, in any order.
    static DiskSignature ofDay(const QDate &day, const QList<std::pair<QString, FileStamp>> &files);
    // The signatures of single days, given in ascending day order, as one.
    static DiskSignature joined(const QList<DiskSignature> &days);
    // Adds the keys of a signature whose days all come after this one's.
    void append(const DiskSignature &laterDays);

    static Key keyOf(const QDate &day, int seqNumber);

    // Records the current stamp of the memo file (removes the key when it has none).
    void refresh(const DiskPaths &paths, const QDate &day, int seqNumber);
    void remove(const Key &key);

    qsizetype size() const { return m_entries.size(); }
    std::optional<FileStamp> stamp(const Key &key) const;

    bool operator==(const DiskSignature &other) const = default;

private:
    struct Entry {
        Key key;
        FileStamp stamp;

        bool operator==(const Entry &other) const = default;
    };

    QList<Entry>::iterator find(const Key &key);
    void sortKeys();

    QList<Entry> m_entries; // sorted by key
};
