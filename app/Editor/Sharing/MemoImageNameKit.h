#pragma once

#include <QDate>
#include <QString>

// The name a memo image is offered under.
namespace MemoImageNameKit {

// At most 30 characters of the first line that has text once its tags are removed, without
// "#" and spaces around it, "/" and ":" written as "-". Without such a text, "Zavelo_" and
// the day as "yyyyMMdd_HHmmss". No extension.
QString baseName(const QString &exportText, const QDate &date);

} // namespace MemoImageNameKit
