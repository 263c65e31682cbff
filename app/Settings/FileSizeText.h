#pragma once

#include <QString>

namespace FileSizeText {
// "N B" up to 1023 (negative counts too), "%.1f KB" below 1 MiB, "%.1f MB" above; no
// larger unit.
QString format(qint64 bytes);
} // namespace FileSizeText
