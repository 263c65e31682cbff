#pragma once

#include <QString>

// File-name rules shared by every store. An extension is what follows the last dot of a
// name that does not begin with that dot: ".hidden" has none, "a.tar.gz" has "gz".
namespace PathKit {
QString pathExtension(const QString &fileName);
QString deletingPathExtension(const QString &fileName);
QString lastPathComponent(const QString &path);
} // namespace PathKit
