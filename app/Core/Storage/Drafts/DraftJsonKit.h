#pragma once

#include "Core/Models/MemoFrontmatter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>

// How drafts write their values: dates as whole-second UTC internet date-times, maps as
// objects keyed by stored name. DraftJsonReader is the reading side.
namespace DraftJsonKit {
QJsonValue date(const QDateTime &instant);
QJsonObject transcriptMap(const TranscriptMap &transcripts);
QJsonObject textMap(const TextMap &texts);
QJsonObject dateMap(const QMap<QString, QDateTime> &dates);
} // namespace DraftJsonKit
