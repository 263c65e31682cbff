/*
 * Turns numbered memo files in day folders into Memo values and back. Reading fetches the bytes,
 * turns a missing file into no memo, and decodes the rest with a fast reader backed by a general
 * parser. Writing is one job on the root's write queue: judge the day's link, open the day folder,
 * write through that handle, then pass the same handle to the caller's callback, so both see one
 * folder even if its path is swapped meanwhile. The set of logged paths and the two test steps are
 * shared by the whole process, not held per store.
 */
#include "Core/Storage/MemoStore.h"

#include "Core/Extensions/Logger.h"
#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Markdown/UsualMemoFile.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootDayLinks.h"
#include "Core/Storage/RootFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace {

// Logs a header that gives a key twice, once per file and process: every listing reads the
// file again, and the line would repeat for each. Never torn down, as the steps below: a
// queue's thread may still read or write while the process exits.
void logDuplicateKeys(const QString &path, const QStringList &keys)
{
    struct LoggedPaths {
        QMutex mutex;
        QSet<QString> paths;
    };
    static LoggedPaths *const logged = new LoggedPaths;
    {
        // The check and the insert share one lock, so two threads reading the same file cannot
        // both log it. The lock ends with this block, before the message is written.
        const QMutexLocker lock(&logged->mutex);
        if (logged->paths.contains(path))
            return;
        logged->paths.insert(path);
    }
    qCCritical(Logger::storage).noquote()
        << QStringLiteral("⚠️ MemoStore: %1 的头部有重复的键 %2，读取最后一个值")
               .arg(Logger::privateValue(path), Logger::privateValue(keys.join(QStringLiteral(", "))));
}

bool isSymbolicLink(const QString &path)
{
    // lstat() judges the last path component itself instead of following it. Any failure, such as
    // a memo file that does not exist yet, counts as "no link", so a first write passes.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A step tests run at a point of a change where another process could swap the day folder.
class TestStep {
public:
    void set(std::function<void(const QString &dayFolder)> step)
    {
        const QMutexLocker lock(&m_mutex);
        m_step = std::move(step);
    }
    void run(const QString &dayFolder)
    {
        std::function<void(const QString &)> step;
        {
            // Copied under the lock but run outside it: a step may then call set() itself, which
            // would deadlock on this non-recursive mutex.
            const QMutexLocker lock(&m_mutex);
            step = m_step;
        }
        if (step)
            step(dayFolder);
    }

private:
    QMutex m_mutex;
    std::function<void(const QString &dayFolder)> m_step;
};

// Between a day's check and the change's first file step (setAfterDayCheck()).
TestStep &afterDayCheck()
{
    static TestStep *const step = new TestStep;
    return *step;
}

// Between a memo file written and its AfterWrite (setAfterWrite()).
TestStep &afterWriteStep()
{
    static TestStep *const step = new TestStep;
    return *step;
}

} // namespace

// m_files is built from m_paths, not from the parameter, which is already moved from by then. This
// needs m_paths to stay declared before m_files in the class.
MemoStore::MemoStore(DiskPaths paths)
    : m_paths(std::move(paths)), m_files(m_paths.rootPath())
{
}

std::optional<Memo> MemoStore::read(const QDate &day, int seqNumber) const
{
    const QString path = m_paths.memoPath(day, seqNumber);
    return decodeIfPresent([&] { return m_files.readFile(path, ReadLimits::memoText); }, path, seqNumber);
}

std::optional<Memo> MemoStore::decodeIfPresent(const std::function<QByteArray()> &readBytes, const QString &path,
                                               int seqNumber)
{
    // Only the reading sits inside the try, so an error from decode() can never be taken for a
    // missing file.
    QByteArray bytes;
    try {
        bytes = readBytes();
    } catch (const FileError &error) {
        if (error.kind() == FileError::Kind::noSuchFile)
            return std::nullopt;
        throw;
    }
    return decode(bytes, path, seqNumber);
}

// The memo's number comes from the caller, who took it for the file name, and is handed to either
// reader.
Memo MemoStore::decode(const QByteArray &bytes, const QString &path, int seqNumber)
{
    // Nearly every file has the form this application writes and is read straight from its
    // bytes; the general parser reads any other and names what is wrong with it.
    if (std::optional<Memo> memo = UsualMemoFile::read(bytes, seqNumber))
        return std::move(*memo);
    MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(FileKit::decodeUtf8(bytes, path));
    if (!parsed.duplicateKeys.isEmpty())
        logDuplicateKeys(path, parsed.duplicateKeys);
    return Memo::fromFrontmatter(std::move(parsed.frontmatter), std::move(parsed.body), seqNumber);
}

bool MemoStore::dayTakesNoChanges(const DiskPaths &paths, const QDate &day)
{
    // No verdict gives false, just as Verdict::changes does; leadsOut and notItsOwn give true.
    const std::optional<RootDayLinks::Verdict> link = RootFiles(paths.rootPath()).dayLink(paths.dayDir(day));
    return link && *link != RootDayLinks::Verdict::changes;
}

void MemoStore::requireChangeableDay(const DiskPaths &paths, const QDate &day)
{
    const QString folder = paths.dayDir(day);
    const std::optional<RootDayLinks::Verdict> link = RootFiles(paths.rootPath()).dayLink(folder);
    // An empty optional equals neither verdict, so a day without one passes both tests.
    if (link == RootDayLinks::Verdict::leadsOut)
        throw FileError::dayOutsideRoot(folder);
    if (link == RootDayLinks::Verdict::notItsOwn)
        throw FileError::dayLinkedWithinRoot(folder);
    afterDayCheck().run(folder);
}

void MemoStore::setAfterDayCheck(std::function<void(const QString &dayFolder)> step)
{
    afterDayCheck().set(std::move(step));
}

void MemoStore::setAfterWrite(std::function<void(const QString &dayFolder)> step)
{
    afterWriteStep().set(std::move(step));
}

void MemoStore::refuseLinks(const DiskPaths &paths, const QDate &day, int seqNumber)
{
    // The day comes first: lstat() on the memo's path still follows a linked day folder and would
    // look inside it.
    requireChangeableDay(paths, day);
    if (isSymbolicLink(paths.memoPath(day, seqNumber)))
        throw FileError(FileError::Kind::writeFailed, QStringLiteral("笔记文件是符号链接，未保存"), ELOOP);
}

std::optional<Memo> MemoStore::readIn(const OpenFolder &dayFolder, int seqNumber)
{
    const QString name = DiskPaths::memoFileName(seqNumber);
    return decodeIfPresent([&] { return dayFolder.readFile(name, ReadLimits::memoText); }, dayFolder.pathOf(name),
                           seqNumber);
}

OpenFolder MemoStore::openDayToWrite(const QDate &day, int seqNumber) const
{
    const QString path = m_paths.memoPath(day, seqNumber);
    // The folder has to exist before it can be opened, so it is made first.
    m_files.makePath(QFileInfo(path).absolutePath());
    return m_files.openHolderToChange(path, FileError::Kind::writeFailed);
}

void MemoStore::written(const OpenFolder &dayFolder, const QDate &day, const AfterWrite &afterWrite) const
{
    afterWriteStep().run(m_paths.dayDir(day));
    // The default callback is empty, and calling an empty std::function throws.
    if (afterWrite)
        afterWrite(dayFolder);
}

void MemoStore::write(const Memo &memo, const QDate &day, const AfterWrite &afterWrite) const
{
    DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        refuseLinks(m_paths, day, memo.seqNumber);
        const OpenFolder folder = openDayToWrite(day, memo.seqNumber);
        // The text is complete before writeAtomically() makes its temporary file, so a memo that
        // cannot be serialised leaves the old file untouched.
        folder.writeAtomically(DiskPaths::memoFileName(memo.seqNumber), markdownDocument(memo).toUtf8());
        written(folder, day, afterWrite);
    });
}

bool MemoStore::writeIfFree(const Memo &memo, const QDate &day, const AfterWrite &afterWrite) const
{
    return DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        requireChangeableDay(m_paths, day); // a link under the memo's own name takes the number
        const OpenFolder folder = openDayToWrite(day, memo.seqNumber);
        const QByteArray text = markdownDocument(memo).toUtf8();
        // False comes either from the look before writing or from the no-replace rename at the
        // end. In the second case the temporary file is removed and the other process's file stays
        // as it is.
        if (!folder.writeIfFree(DiskPaths::memoFileName(memo.seqNumber),
                                [&](const FileKit::Append &append) { append(QByteArrayView(text)); }))
            return false;
        written(folder, day, afterWrite);
        return true;
    });
}

void MemoStore::remove(const QDate &day, int seqNumber) const
{
    // Queued like a write, so a removal cannot fall between another queued write's file step and
    // its callback.
    DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        m_files.removeFile(m_paths.memoPath(day, seqNumber));
    });
}

Memo MemoStore::parseMemoFile(const QString &content, int seqNumber)
{
    try {
        MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(content);
        return Memo::fromFrontmatter(std::move(parsed.frontmatter), std::move(parsed.body), seqNumber);
    } catch (const MemoFrontmatterParser::ParseError &) {
        // Just a ParseError gives the blank memo; other exceptions reach the caller. Unlike
        // decode(), repeated keys are not logged here.
        return Memo::empty(seqNumber);
    }
}

QString MemoStore::markdownDocument(const Memo &memo)
{
    return MemoFrontmatterParser::serialize(memo.frontmatter(), memo.body);
}
