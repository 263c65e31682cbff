/*
 * Builds the composer's lines about a refused or failed send by joining fixed pieces, each line in
 * two variants: the draft holds the content, or it does not. keptByDraft goes the other way,
 * recognising a line by the same pieces and rewriting it to the draft variant. Builders and
 * recogniser share the constants, so wording changed in one place alone would make lines go
 * unrecognised.
 */
#include "Editor/DayFeed/ComposerSendLines.h"

namespace ComposerSendLines {

namespace {

const QString failed = QStringLiteral("保存失败，");
// The head of a failure line up to its reason: kept by the draft, or only in the composer.
const QString newMemoKept = QStringLiteral("草稿已保留：");
const QString newMemoOnlyHere = QStringLiteral("草稿也未能写入，内容只在输入框中：");
const QString editKept = QStringLiteral("修改仍在输入框中，草稿已保留：");
const QString editOnlyHere = QStringLiteral("草稿也未能写入，修改只在输入框中：");
const QString unchanged = QStringLiteral("未改动，");
const QString draftKeepsIt = QStringLiteral("，草稿会保留。");
const QString end = QStringLiteral("。");

QString refusalText(Refusal why)
{
    switch (why) {
    case Refusal::recording: return QStringLiteral("请先结束录音并等待转写完成");
    case Refusal::takingBack: return QStringLiteral("正在恢复上次未完成的录音，请稍候再发送");
    case Refusal::copying: return QStringLiteral("附件还在导入，请稍候再发送");
    }
    return {};
}

} // namespace

QString refused(Refusal why, bool draftHoldsIt)
{
    return refusalText(why) + (draftHoldsIt ? draftKeepsIt : end);
}

bool isRefusal(const QString &line, Refusal why)
{
    return line == refused(why, true) || line == refused(why, false);
}

QString newMemoFailed(const QString &reason, bool draftHoldsIt)
{
    return failed + (draftHoldsIt ? newMemoKept : newMemoOnlyHere) + reason;
}

QString editFailed(const QString &memoName, const QString &reason, bool draftHoldsIt)
{
    return failed + memoName + unchanged + (draftHoldsIt ? editKept : editOnlyHere) + reason;
}

std::optional<QString> keptByDraft(const QString &line)
{
    for (const Refusal why : {Refusal::recording, Refusal::takingBack, Refusal::copying}) {
        // Only the variant without the promise is looked for: a refusal that already promises the
        // draft passes the loop and yields nothing below.
        if (line == refused(why, false))
            return refused(why, true);
    }
    if (!line.startsWith(failed))
        return std::nullopt;
    // The memo's name holds no colon: the first one ends the head.
    const qsizetype headEnd = line.indexOf(QChar(u'：')) + 1;
    // indexOf gives -1 without a colon, so 0 here means there is no head to change.
    if (headEnd == 0)
        return std::nullopt;
    const QString head = line.left(headEnd);
    const QString reason = line.mid(headEnd);
    if (head == failed + newMemoOnlyHere)
        return failed + newMemoKept + reason;
    // An edit's head has the memo's name in its middle, so it is matched by its end, and only that
    // last piece is swapped.
    if (head.endsWith(unchanged + editOnlyHere))
        return head.chopped(editOnlyHere.size()) + editKept + reason;
    return std::nullopt;
}

} // namespace ComposerSendLines
