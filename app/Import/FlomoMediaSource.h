#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

// Where the media files of a flomo export come from. Each file is read when asked for:
// whole when the read budget admits it, so memory holds one of them at a time, or else in
// pieces of the budget's piece size.
class FlomoMediaSource {
public:
    // Takes one piece of a file; false when it wants no more.
    using Take = std::function<bool(QByteArrayView piece)>;

    virtual ~FlomoMediaSource() = default;

    // The size of the file the reference names, as the export gives it, or nothing when
    // the export holds no such file (absent, unreadable, not a regular file).
    virtual std::optional<qint64> size(const QString &reference) = 0;
    // The bytes the reference names, or nothing when the export does not hold them whole
    // (absent, unreadable, damaged, refused by the read budget).
    virtual std::optional<QByteArray> load(const QString &reference) = 0;
    // The file handed to `take` in order, a piece of at most the budget's piece size at a
    // time, whatever its size and outside the budget; true when it came out whole. What
    // `take` throws is passed on.
    virtual bool stream(const QString &reference, const Take &take) = 0;
    // Why the file the reference names was not read whole although the export holds it (it
    // is damaged, or refused for what it would unpack to), in the user's words naming it;
    // nothing when it came out whole, when the export holds no such file, or before it was
    // asked for.
    virtual std::optional<QString> problem(const QString &reference) const;

    // Whether the file comes out whole, read in pieces and let go.
    bool isWhole(const QString &reference);
    // Up to `length` of the file's first bytes; empty when it cannot be read.
    QByteArray head(const QString &reference, qint64 length);
};
