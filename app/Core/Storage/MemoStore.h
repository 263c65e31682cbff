#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/RootFiles.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// Reads, writes and removes single memo files: the file of a memo's number in the folder
// of its day. Writes and removals run on the root's write queue (inline when already
// there); reads take no lock and rely on every memo file being replaced atomically.
class MemoStore {
public:
    explicit MemoStore(DiskPaths paths);

    const DiskPaths &paths() const { return m_paths; }

    // The memo in that file, or nothing when there is no such file; links are followed
    // wherever they lead. Throws FileError (unreadable, not UTF-8, not a regular file, too
    // large) or MemoFrontmatterParser::ParseError.
    std::optional<Memo> read(const QDate &day, int seqNumber) const;
    // The memo in the bytes of the memo file at `path`, numbered `seqNumber`. Throws
    // FileError (not UTF-8) or MemoFrontmatterParser::ParseError; a header that gives a key
    // twice is logged once per file.
    static Memo decode(const QByteArray &bytes, const QString &path, int seqNumber);
    // The memo file of `seqNumber` in `dayFolder`, a day folder a write opened: the file the
    // write left there, wherever the day's path leads by now (a folder swapped for a link
    // since). Nothing when there is none; throws as read() does.
    static std::optional<Memo> readIn(const OpenFolder &dayFolder, int seqNumber);

    // Runs with the day folder a write opened, right after the memo file was written there,
    // before the write returns: a check of what was written (readIn()).
    using AfterWrite = std::function<void(const OpenFolder &dayFolder)>;
    // Writes the memo's file under its own seqNumber, replacing any file of that number,
    // atomically; the day folder is created when missing. Changes no field of the memo.
    void write(const Memo &memo, const QDate &day, const AfterWrite &afterWrite = {}) const;
    // As write(), but only when no file of that number exists; returns false (writing
    // nothing, `afterWrite` not run) when one does, also when another process made it
    // meanwhile.
    bool writeIfFree(const Memo &memo, const QDate &day, const AfterWrite &afterWrite = {}) const;
    // Removes the file of that number when there is one.
    void remove(const QDate &day, int seqNumber) const;

    // A memo file is never written through a symbolic link: the link would be replaced by a
    // plain file while the file it points to keeps the old text. Throws FileError ("笔记文件
    // 是符号链接，未保存") when the memo file of `seqNumber` is a link; requireChangeableDay()'s
    // error when the day folder is a link that takes no changes. A day folder linked to an
    // ordinary folder inside the root that no other day reaches is written like any other,
    // in the folder the link leads to. Reading follows links.
    static void refuseLinks(const DiskPaths &paths, const QDate &day, int seqNumber);

    // Whether the day folder is a link whose memos are read and shown but never changed: one
    // that leads out of the root (or nowhere), or to a folder of the root that is not the
    // day's alone: the root itself, anything under a hidden folder or "_config", a folder
    // another day also reaches (its own folder, through a link or a chain of links). A link
    // to any other folder inside the root changes like a day (RootDayLinks).
    static bool dayTakesNoChanges(const DiskPaths &paths, const QDate &day);
    // Throws FileError::dayOutsideRoot() or FileError::dayLinkedWithinRoot() when
    // dayTakesNoChanges(): called before anything of a change is done, so the refusal names
    // the day rather than the first file it stops at. Each file step of the change judges
    // the day's link again on the folder it opens (RootFiles), so a folder swapped after
    // this check takes nothing either.
    static void requireChangeableDay(const DiskPaths &paths, const QDate &day);
    // Runs `step` with the day folder after each passed requireChangeableDay(), before the
    // change's first file step: where another process could swap the folder. For tests;
    // an empty step ends it.
    static void setAfterDayCheck(std::function<void(const QString &dayFolder)> step);
    // Runs `step` with the day folder after each memo file a write put there, before the
    // write's AfterWrite: where another process could swap the folder before the file is read
    // back. For tests; an empty step ends it.
    static void setAfterWrite(std::function<void(const QString &dayFolder)> step);

    // The memo in `content`, or the blank memo of that number when it does not parse.
    static Memo parseMemoFile(const QString &content, int seqNumber);
    // The complete file text of the memo. Throws the serialiser's error.
    static QString markdownDocument(const Memo &memo);

private:
    // The memo decoded from the bytes `readBytes` gives; nothing when it finds no file.
    static std::optional<Memo> decodeIfPresent(const std::function<QByteArray()> &readBytes, const QString &path,
                                               int seqNumber);
    // The day folder of the memo file of `seqNumber`, made when missing and opened for writing
    // the file.
    OpenFolder openDayToWrite(const QDate &day, int seqNumber) const;
    // What follows a memo file written into `dayFolder`: the tests' step, then `afterWrite`.
    void written(const OpenFolder &dayFolder, const QDate &day, const AfterWrite &afterWrite) const;

    DiskPaths m_paths;
    RootFiles m_files;
};
