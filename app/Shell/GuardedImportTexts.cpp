/*
 * Builds the Chinese messages for backup failures, imports, clean-up and sync from result structs
 * and plain counts. Each function works from its arguments alone and keeps no state, so they can
 * be called in any order. Optional parts are added only for counts of at least 1, which keeps
 * zeros out of the text. The flomo and notes messages are chains of complete sentences, while the
 * Dedao result is one run of clauses closed at the end.
 */
#include "Shell/GuardedImportTexts.h"

#include <algorithm>

namespace GuardedImportTexts {

namespace {
constexpr qsizetype flomoShownProblems = 3;
} // namespace

QString backupFailed(const QString &operation, const QString &reason)
{
    return operation + QStringLiteral("前自动备份失败，已停止导入：") + reason;
}

QString flomoImported(const FlomoImporter::Result &result)
{
    QString text =
        QStringLiteral("✅ 导入成功！共导入 %1 条笔记，涉及 %2 天。").arg(result.memosImported).arg(result.daysAffected);
    if (result.attachmentsImported >= 1)
        text += QStringLiteral(" 导入 %1 个附件。").arg(result.attachmentsImported);
    if (result.attachmentsMissing >= 1)
        text += QStringLiteral(" %1 个附件未找到，建议选择 flomo 的 ZIP 包重新导入。").arg(result.attachmentsMissing);
    if (const qsizetype unreadable = result.unreadableMedia.size(); unreadable >= 1) {
        // The first few reasons tell the kind of damage; a long list would bury the counts.
        const qsizetype shown = std::min(unreadable, flomoShownProblems);
        // Both texts go in through one arg() call, so a percent sign with a digit inside a reason
        // is not taken for a placeholder. With 5 unreadable files, 3 reasons are joined and 等
        // follows; with 2, both appear without it.
        text += QStringLiteral(" %1 个附件无法导入：%2%3。")
                    .arg(unreadable)
                    .arg(result.unreadableMedia.first(shown).join(QStringLiteral("；")),
                         shown < unreadable ? QStringLiteral("等") : QString());
    }
    return text;
}

QString notesImported(const NotesImporter::Result &result)
{
    const int failed = static_cast<int>(result.errors.size());
    if (result.notesImported == 0 && failed > 0) {
        // Each entry reads "导入失败: <reason>": the reason alone follows the prefix.
        QString reason = result.errors.first();
        const QString entryPrefix = QStringLiteral("导入失败: ");
        // An entry without the prefix is shown whole.
        if (reason.startsWith(entryPrefix))
            reason.remove(0, entryPrefix.size());
        return QStringLiteral("❌ 导入失败：") + reason;
    }
    QString text;
    if (result.notesImported >= 1) {
        text = QStringLiteral("✅ 导入 %1 条新笔记。").arg(result.notesImported);
        if (result.skipped >= 1)
            text += QStringLiteral(" 跳过 %1 条已存在的笔记。").arg(result.skipped);
    } else if (result.skipped >= 1) {
        // Reached only without failures: nothing imported plus an error has already returned
        // above, so the claim that every note exists holds.
        text = QStringLiteral("所有 %1 条笔记都已存在，无需重复导入。").arg(result.skipped);
    } else {
        return QStringLiteral("没有找到备忘录笔记。");
    }
    if (failed > 0)
        text += QStringLiteral(" %1 条写入失败。").arg(failed);
    return text;
}

QString importedNotesCleared(int deleted)
{
    if (deleted == 0)
        return QStringLiteral("没有找到已导入的备忘录笔记。");
    return QStringLiteral("已彻底删除 %1 条已导入的备忘录笔记。").arg(deleted);
}

QString dedaoProgress(const DedaoSyncService::SyncProgress &progress)
{
    // 40 fetched of a known 120 reads "40/120"; without a total it reads "40".
    QString fetched = QString::number(progress.fetched);
    if (progress.total)
        fetched += QLatin1Char('/') + QString::number(*progress.total);
    return QStringLiteral("已拉取 %1 条，新增 %2 条…").arg(fetched).arg(progress.written);
}

QString dedaoSynced(const DedaoSyncService::SyncResult &result)
{
    QString text = QStringLiteral("✅ 同步完成：新增 %1 条").arg(result.written);
    if (result.skipped >= 1)
        text += QStringLiteral("，跳过已同步 %1 条").arg(result.skipped);
    if (result.invalid >= 1)
        text += QStringLiteral("，%1 条日期异常未导入").arg(result.invalid);
    // Starts with a full stop to end the counts; the return below closes this sentence in turn.
    if (result.imageOnly >= 1)
        text += QStringLiteral("。其中 %1 条原笔记只有图片，正文留了说明").arg(result.imageOnly);
    return text + QStringLiteral("。");
}

} // namespace GuardedImportTexts
