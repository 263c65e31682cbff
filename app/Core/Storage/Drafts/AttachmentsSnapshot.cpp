#include "Core/Storage/Drafts/AttachmentsSnapshot.h"

#include "Core/Storage/Drafts/DraftJsonKit.h"
#include "Core/Storage/Drafts/DraftJsonReader.h"

#include <QJsonArray>

DraftStore::AttachmentsSnapshot::AttachmentsSnapshot(QStringList attachments, TranscriptMap transcripts)
    : attachments(std::move(attachments))
    , transcripts(std::move(transcripts))
{
}

QJsonObject DraftStore::AttachmentsSnapshot::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("attachments"), QJsonArray::fromStringList(attachments));
    object.insert(QStringLiteral("transcripts"), DraftJsonKit::transcriptMap(transcripts));
    return object;
}

DraftStore::AttachmentsSnapshot DraftStore::AttachmentsSnapshot::fromJson(const QJsonObject &object)
{
    const DraftJsonReader reader(object);
    return AttachmentsSnapshot(reader.stringList(QStringLiteral("attachments")),
                               reader.transcriptMap(QStringLiteral("transcripts")));
}
