/*
 * Turns the snapshot of attachments and transcripts into a JSON object and back. toJson() writes
 * both members even when they are empty, and fromJson() looks them up by the same two names, so a
 * renamed key must change in both or stored drafts no longer read back.
 */
#include "Core/Storage/Drafts/AttachmentsSnapshot.h"

#include "Core/Storage/Drafts/DraftJsonKit.h"
#include "Core/Models/JsonDecoder.h"

#include <QJsonArray>

DraftStore::AttachmentsSnapshot::AttachmentsSnapshot(QStringList attachmentsValue, TranscriptMap transcriptsValue)
    : attachments(std::move(attachmentsValue))
    , transcripts(std::move(transcriptsValue))
{
}

QJsonObject DraftStore::AttachmentsSnapshot::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("attachments"), QJsonArray::fromStringList(attachments));
    object.insert(QStringLiteral("transcripts"), DraftJsonKit::transcriptsObject(transcripts));
    return object;
}

DraftStore::AttachmentsSnapshot DraftStore::AttachmentsSnapshot::fromJson(const QJsonObject &object)
{
    const JsonDecoder decoder(object);
    return AttachmentsSnapshot(decoder.textList(QStringLiteral("attachments")),
                               DraftJsonKit::transcripts(decoder, QStringLiteral("transcripts")));
}
