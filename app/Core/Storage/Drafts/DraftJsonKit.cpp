#include "Core/Storage/Drafts/DraftJsonKit.h"

#include "Core/Extensions/DateKit.h"

namespace DraftJsonKit {

QJsonValue date(const QDateTime &instant)
{
    return DateKit::internetDateTimeText(instant);
}

QJsonObject transcriptMap(const TranscriptMap &transcripts)
{
    QJsonObject object;
    for (auto it = transcripts.begin(); it != transcripts.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    return object;
}

QJsonObject textMap(const TextMap &texts)
{
    QJsonObject object;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonObject dateMap(const QMap<QString, QDateTime> &dates)
{
    QJsonObject object;
    for (auto it = dates.begin(); it != dates.end(); ++it)
        object.insert(it.key(), date(it.value()));
    return object;
}

} // namespace DraftJsonKit
