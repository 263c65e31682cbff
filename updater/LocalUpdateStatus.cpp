/*
 * Carries the installer's progress to the application as a small JSON file next to the request.
 * Writing replaces the file through an atomic write, so a polling reader does not meet half a
 * report. Reading caps the size, decodes the object and refuses a phase it does not know. The
 * phase names are part of the file format, so both sides must agree on them.
 */
#include "updater/LocalUpdateStatus.h"

#include "Core/Models/JsonDecoder.h"
#include "Core/Storage/FileKit.h"
#include "updater/LocalUpdateRequest.h"
#include "updater/UpdateFileReader.h"
#include "updater/UpdateJsonKit.h"

#include <limits>

QString LocalUpdateStatus::rawValue(Phase phase)
{
    switch (phase) {
    case Phase::preparing:
        return QStringLiteral("preparing");
    case Phase::readyToQuit:
        return QStringLiteral("readyToQuit");
    case Phase::installing:
        return QStringLiteral("installing");
    case Phase::completed:
        return QStringLiteral("completed");
    case Phase::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new phase has no name here.
    return QString();
}

std::optional<LocalUpdateStatus::Phase> LocalUpdateStatus::phaseFrom(const QString &raw)
{
    // Searching through rawValue() keeps one spelling for both directions. A new phase must join
    // this list too, or decode() rejects what encode() wrote.
    for (Phase phase : {Phase::preparing, Phase::readyToQuit, Phase::installing, Phase::completed, Phase::failed})
        if (rawValue(phase) == raw)
            return phase;
    return std::nullopt;
}

QString LocalUpdateStatus::pathFor(const QString &requestPath)
{
    return LocalUpdateRequest::folderOf(requestPath) + QStringLiteral("/status.json");
}

void LocalUpdateStatus::write(const QString &requestPath) const
{
    FileKit::writeAtomically(pathFor(requestPath), encode());
}

LocalUpdateStatus LocalUpdateStatus::read(const QString &requestPath)
{
    return decode(UpdateFileReader::read(pathFor(requestPath), 64 * 1024));
}

QByteArray LocalUpdateStatus::encode() const
{
    QJsonObject object{{QStringLiteral("phase"), rawValue(phase)}, {QStringLiteral("message"), message}};
    // Optional values that are not set leave their key out instead of writing a null.
    if (backupPath)
        object.insert(QStringLiteral("backupPath"), *backupPath);
    if (helperPID)
        object.insert(QStringLiteral("helperPID"), *helperPID);
    return UpdateJsonKit::encode(object);
}

LocalUpdateStatus LocalUpdateStatus::decode(const QByteArray &json)
{
    const JsonDecoder decoder(UpdateJsonKit::decodeObject(json));
    LocalUpdateStatus status;
    const QString raw = decoder.text(QStringLiteral("phase"));
    const std::optional<Phase> phase = phaseFrom(raw);
    // An unknown phase is an error; it must not fall back on the default, preparing.
    if (!phase)
        throw DecodingError::invalidValue(QStringLiteral("phase"), raw);
    status.phase = *phase;
    status.message = decoder.text(QStringLiteral("message"));
    status.backupPath = decoder.optionalText(QStringLiteral("backupPath"));
    if (const std::optional<qint64> pid = decoder.optionalInteger(QStringLiteral("helperPID"))) {
        // Checked before the cast, which would otherwise wrap a large number into some other pid.
        if (*pid < std::numeric_limits<qint32>::min() || *pid > std::numeric_limits<qint32>::max())
            throw DecodingError::invalidValue(QStringLiteral("helperPID"), QString::number(*pid));
        status.helperPID = qint32(*pid);
    }
    return status;
}
