/*
 * Puts memo files on disk and changes their content, inode or times separately, so that a test can
 * provoke one kind of outside change at a time. Failing system calls throw, which ends the test
 * instead of letting it go on with a wrong setup.
 */
#include "MemoFilesFixture.h"

#include "Core/Storage/MemoStore.h"

#include <QFile>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {
struct stat attributesOf(const QString &path)
{
    struct stat attributes {};
    if (::stat(QFile::encodeName(path).constData(), &attributes) != 0)
        throw std::runtime_error("cannot stat test file");
    return attributes;
}

void setModified(const QString &path, const timespec &modified)
{
    // utimensat takes the access time first and the modification time second; both get the same
    // value, down to the nanosecond.
    const timespec times[2] = {modified, modified};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw std::runtime_error("cannot set file times");
}
} // namespace

Memo MemoFilesFixture::memo(int seqNumber, const QString &time, const QString &body, const QStringList &tags)
{
    Memo memo;
    memo.memoId = Memo::makeMemoId();
    memo.schemaVersion = Memo::currentSchemaVersion;
    memo.seqNumber = seqNumber;
    memo.time = time;
    memo.body = body;
    memo.tags = tags;
    return memo;
}

QString MemoFilesFixture::relativePath(const QDate &day, int seqNumber)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('/') + DiskPaths::memoFileName(seqNumber);
}

void MemoFilesFixture::writeOutside(const QDate &day, const Memo &memo) const
{
    root.write(relativePath(day, memo.seqNumber), MemoStore::markdownDocument(memo));
}

void MemoFilesFixture::replaceAtomically(const QDate &day, int seqNumber) const
{
    const QString path = root.filePath(relativePath(day, seqNumber));
    const struct stat before = attributesOf(path);
    const QString temporary = path + QStringLiteral(".tmp");
    // The copy lies in the same folder because rename() cannot cross file systems. Its time is set
    // before the rename, so the memo's path never shows a file with another modification time.
    root.write(relativePath(day, seqNumber) + QStringLiteral(".tmp"), root.read(relativePath(day, seqNumber)));
    setModified(temporary, before.st_mtim);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("cannot replace test file");
}

void MemoFilesFixture::touch(const QDate &day, int seqNumber, int seconds) const
{
    const QString path = root.filePath(relativePath(day, seqNumber));
    timespec modified = attributesOf(path).st_mtim;
    // Only whole seconds move and the nanosecond part stays; a negative number moves the time
    // back.
    modified.tv_sec += seconds;
    setModified(path, modified);
}
