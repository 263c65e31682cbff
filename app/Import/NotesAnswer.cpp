#include "Import/NotesAnswer.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/TextKit.h"
#include "Import/NotesImportError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace NotesAnswer {

namespace {
QString notesAnswerField(const QJsonObject &note, const QString &key, qsizetype index)
{
    const QJsonValue value = note.value(key);
    if (!value.isString()) {
        throw NotesImportError::answerUndecodable(
            QStringLiteral("第 %1 条笔记的“%2”%3")
                .arg(index + 1)
                .arg(key, value.isUndefined() ? QStringLiteral("缺失") : QStringLiteral("不是文本")));
    }
    return value.toString();
}

std::optional<QDateTime> notesAnswerDate(const QString &text)
{
    return DateFormatters::isoDateTime().date(TextKit::trimWhitespaceAndNewlines(text));
}
} // namespace

QList<NotesNote> decode(const QString &answer)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw NotesImportError::answerUndecodable(error.errorString());
    if (!document.isArray())
        throw NotesImportError::answerUndecodable(QStringLiteral("答复不是笔记列表"));
    const QJsonArray rows = document.array();
    QList<NotesNote> notes;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].isObject())
            throw NotesImportError::answerUndecodable(QStringLiteral("第 %1 条笔记不是对象").arg(i + 1));
        const QJsonObject row = rows[i].toObject();
        NotesNote note;
        note.title = TextKit::trimWhitespaceAndNewlines(notesAnswerField(row, QStringLiteral("title"), i));
        note.folder = TextKit::trimWhitespaceAndNewlines(notesAnswerField(row, QStringLiteral("folder"), i));
        note.body = TextKit::trimWhitespaceAndNewlines(notesAnswerField(row, QStringLiteral("body"), i));
        note.creationDate = notesAnswerDate(notesAnswerField(row, QStringLiteral("creationDate"), i));
        note.modificationDate = notesAnswerDate(notesAnswerField(row, QStringLiteral("modificationDate"), i));
        notes.append(std::move(note));
    }
    return notes;
}

} // namespace NotesAnswer
