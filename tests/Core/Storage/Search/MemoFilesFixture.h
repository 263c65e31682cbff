#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"
#include "support/TempRoot.h"

#include <QDate>

// A temporary data root with helpers to put memo files into it the way another program
// would: straight to disk, without the write queue or any index.
class MemoFilesFixture {
public:
    const TempRoot root;
    const DiskPaths paths{root.path()};

    static Memo memo(int seqNumber, const QString &time, const QString &body, const QStringList &tags = {});

    // "yyyy-MM-dd/NNN.md"
    static QString relativePath(const QDate &day, int seqNumber);
    void writeOutside(const QDate &day, const Memo &memo) const;
    // Replaces the file by a new one (a new inode) with the same bytes and times.
    void replaceAtomically(const QDate &day, int seqNumber) const;
    // Moves the file's modification time by `seconds`, keeping its content.
    void touch(const QDate &day, int seqNumber, int seconds) const;
};
