/*
 * Walks the day folders of the staged data and parses each memo found there, so returning normally
 * means at least one memo exists and all of them parsed.
 */
#include "Core/Storage/Backup/StagedDataValidator.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Storage/Backup/BackupError.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"

#include <QDir>

namespace {

bool isReadableMemo(const QString &text)
{
    // Tested apart from the parser, so an empty file or one without the opening fence counts as
    // unreadable whatever the parser makes of it.
    if (!text.startsWith(QLatin1String("---")))
        return false;
    try {
        MemoFrontmatterParser::parse(text);
        return true;
    } catch (const MemoFrontmatterParser::ParseError &) {
        // Only a ParseError becomes false; other exceptions pass through validate() to its caller.
        return false;
    }
}

} // namespace

StagedDataValidator::StagedDataValidator(QString stagingFolder) : m_stagingFolder(std::move(stagingFolder)) {}

void StagedDataValidator::validate() const
{
    const QDir staging(m_stagingFolder);
    int memoCount = 0;
    for (const QString &dayName : FileKit::entryNames(m_stagingFolder, true)) {
        // Memos in folders not named as a day are neither checked nor counted.
        if (!DateKit::parseDay(dayName))
            continue;
        const QDir day(staging.filePath(dayName));
        for (const QString &name : FileKit::entryNames(day.path(), true)) {
            if (PathKit::pathExtension(name) != QLatin1String("md"))
                continue;
            CancellationError::throwIfRequested();
            if (!isReadableMemo(FileKit::readUtf8(day.filePath(name), ReadLimits::memoText)))
                throw BackupError::restoreFailed(QStringLiteral("备份含无法读取的笔记：") + name);
            ++memoCount;
        }
    }
    // With no memos the loops throw nothing, so an empty staging folder would otherwise pass.
    if (memoCount == 0)
        throw BackupError::restoreFailed(QStringLiteral("备份中没有可恢复的笔记，当前数据未替换"));
}
