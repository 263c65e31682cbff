#include "Editor/DayFeed/ReturnedSend.h"

#include "Editor/DayFeed/ComposerSubmission.h"

#include <QStringView>

namespace {

// The first line that shows something, or what a memo of attachments alone is called.
QString firstLine(const QString &text)
{
    const QString cleaned = ComposerSubmission::cleanedText(text);
    for (const QStringView line : QStringView(cleaned).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            return line.trimmed().toString();
    }
    return QStringLiteral("附件记录");
}

} // namespace

QString ReturnedSend::unlandedFailure()
{
    return QStringLiteral("上次退出前未保存完成，请重新发送。");
}

ComposerContent ReturnedSend::content() const
{
    ComposerContent content = ComposerContent::fromRecord(sent.taken);
    // The send's own day is a calendar day; the one the content keeps may have been read in
    // another zone than it was written in.
    if (content.editContext)
        content.editContext->date = sent.day;
    return content;
}

QString ReturnedSend::summary() const
{
    const QString line = firstLine(sent.taken.text);
    if (const std::optional<ComposerEditContext> context = content().editContext)
        return QStringLiteral("未发送的修改：") + context->memoName() + u' ' + line;
    return QStringLiteral("未发送的新 memo：") + line;
}
