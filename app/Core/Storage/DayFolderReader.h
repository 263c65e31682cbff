#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/RootFiles.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

struct stat;

// The memos of one day folder, read through the folder opened once: the folder is listed
// once and each memo file is opened relative to it (one listed as a regular file without a
// stat before), sized by the one fstat of the open file and read whole. DayStore's listings
// and the search index's load read days this way.
//
// Every "*.md" entry whose name reads as a number names the memo of that number's own file
// (5.md, +5.md and 005.md all name the memo in 005.md). The listing of the day gives that
// memo once per entry naming it; the views keyed by day and number take it once.
class DayFolderReader {
public:
    struct Listing {
        QList<Memo> memos; // in folder order, each number once
        // The other entries naming a memo's number (5.md beside 005.md), by number; most
        // days have none.
        QHash<int, QStringList> otherNames;
        bool complete = true; // false when a memo file could not be read
    };
    // Told of each regular file named like a memo file ("*.md", links followed) with what
    // fstat says of it: the search index keeps these as the day's change stamps.
    using FileSeen = std::function<void(const QString &name, const struct stat &info)>;

    explicit DayFolderReader(DiskPaths paths);

    // Every memo of the day (the file of each number's own name); a file that cannot be
    // read or parsed is logged, once for each entry naming it, and left out. A missing
    // folder holds none; one that cannot be opened or listed throws FileError.
    Listing read(const QDate &day, const FileSeen &seen = {}) const;
    // read()'s memos once for each entry naming them, highest number first.
    QList<Memo> listMemos(const QDate &day) const;
    // read()'s memos, each number once, highest number first.
    QList<Memo> listMemosOncePerNumber(const QDate &day) const;

private:
    DiskPaths m_paths;
    RootFiles m_files;
};
