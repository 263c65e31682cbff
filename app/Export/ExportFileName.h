#pragma once

#include <QString>

// File names built from memo data (a memo's time, an image's first line), made safe to
// propose in a save panel or to create: every "/", NUL and other control character becomes
// "-", leading "." go (no hidden file), and the name is cut to at most 255 UTF-8 bytes on a
// character boundary, keeping the extension whole.
namespace ExportFileName {

// `base` + "." + `extension` made safe; the base is what is cut. An empty extension gives
// the base alone.
QString make(const QString &base, const QString &extension);

} // namespace ExportFileName
