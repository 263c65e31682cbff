#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Where the media files of a flomo export come from. Each file is read when asked for,
// so memory holds one of them at a time.
class FlomoMediaSource {
public:
    virtual ~FlomoMediaSource() = default;
    // The bytes the reference names, or nothing when the export does not hold them whole
    // (absent, unreadable, damaged, refused by the read budget).
    virtual std::optional<QByteArray> load(const QString &reference) = 0;
};
