#pragma once

#include <QString>

// The provenance tags the importers write and the undo looks for.
namespace ImportTags {
inline const QString flomo = QStringLiteral("_flomo_import");
inline const QString notes = QStringLiteral("_notes_import");
// Followed by the run's 14-digit "yyyyMMddHHmmss" batch id.
inline const QString notesBatchPrefix = QStringLiteral("_notes_import_batch_");
inline const QString notesRoot = QStringLiteral("备忘录");
} // namespace ImportTags
