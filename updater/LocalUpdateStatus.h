#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The installer's latest report, "status.json" beside the request; the application polls it.
struct LocalUpdateStatus {
    enum class Phase { preparing, readyToQuit, installing, completed, failed };

    LocalUpdateStatus() = default;
    LocalUpdateStatus(Phase phase_, QString message_, std::optional<QString> backupPath_ = std::nullopt,
                      std::optional<qint32> helperPID_ = std::nullopt)
        : phase(phase_), message(std::move(message_)), backupPath(std::move(backupPath_)), helperPID(helperPID_)
    {
    }

    Phase phase = Phase::preparing;
    QString message;
    std::optional<QString> backupPath;
    std::optional<qint32> helperPID;

    bool operator==(const LocalUpdateStatus &other) const = default;

    static QString rawValue(Phase phase);
    static std::optional<Phase> phaseFrom(const QString &raw);

    // Replaces "status.json" beside the request file atomically. Throws FileError.
    void write(const QString &requestPath) const;
    // Throws FileError (noSuchFile when none is written yet) or DecodingError.
    static LocalUpdateStatus read(const QString &requestPath);
    static QString pathFor(const QString &requestPath);

    QByteArray encode() const;
    static LocalUpdateStatus decode(const QByteArray &json);
};
