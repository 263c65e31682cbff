/*
 * Files an install request on disk and takes it back with checks. Writing encodes the request as
 * JSON into a fresh UUID folder; reading first checks the place, then decodes, then checks the
 * content, so nothing is opened at a path of the wrong shape. The path helpers climb from the
 * request file to its folder and to the update folder by counting levels, which ties them to the
 * layout that writing creates.
 */
#include "updater/LocalUpdateRequest.h"

#include "Core/Models/JsonDecoder.h"
#include "Core/Storage/FileKit.h"
#include "updater/UpdateFailure.h"
#include "updater/UpdateFileReader.h"
#include "updater/UpdateJsonKit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <limits>

namespace {

// The plain 8-4-4-4-12 form only: no braces, no other spellings.
bool LocalUpdateRequestIsUuidText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return form.match(text).hasMatch();
}

// The path with every link resolved, for as much of it as exists.
QString LocalUpdateRequestResolved(const QString &cleanPath)
{
    QString existing = cleanPath;
    QString rest;
    // Climbs from the full path to the nearest part that exists, collecting the missing names in
    // rest. With only /a present and linking to /x, /a/b/c gathers "c", then "b/c", and yields
    // /x/b/c.
    while (!existing.isEmpty() && existing != QLatin1String("/")) {
        const QFileInfo info(existing);
        // exists() follows links and is false for a dangling one; without the isSymLink() test
        // such a link would pass for a name that is merely missing.
        if (info.exists() || info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            if (canonical.isEmpty())
                return QString(); // a dangling link
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest);
        }
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + rest;
        existing = info.path();
    }
    return cleanPath;
}

} // namespace

QString LocalUpdateRequest::folderOf(const QString &requestPath)
{
    return QFileInfo(requestPath).path();
}

QString LocalUpdateRequest::updatesDirectory(const QString &requestPath)
{
    // Two levels above the request's folder: /u/.updates/requests/ID/install.zaveloupdate gives
    // /u/.updates.
    return QFileInfo(QFileInfo(folderOf(requestPath)).path()).path();
}

bool LocalUpdateRequest::isInPlace(const QString &requestPath)
{
    const QString clean = QDir::cleanPath(QFileInfo(requestPath).absoluteFilePath());
    const QFileInfo file(clean);
    const QFileInfo uuidFolder(file.path());
    const QFileInfo requestsFolder(uuidFolder.path());
    const QFileInfo updatesFolder(requestsFolder.path());
    if (file.fileName() != fileName || !LocalUpdateRequestIsUuidText(uuidFolder.fileName())
        || requestsFolder.fileName() != QLatin1String("requests")
        || updatesFolder.fileName() != QLatin1String(".updates"))
        return false;
    // Any link on the way makes the resolved path differ, and a dangling one gives an empty
    // string, so both are refused.
    return LocalUpdateRequestResolved(clean) == clean;
}

QString LocalUpdateRequest::write(const LocalUpdateRequest &request, const QString &updatesDir)
{
    // A new UUID for each request keeps it from overwriting an earlier one. isInPlace() also wants
    // the parent named ".updates", so a request filed under another folder name is refused by
    // read().
    const QString folder = updatesDir + QStringLiteral("/requests/")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    FileKit::makePath(folder);
    const QString file = folder + QLatin1Char('/') + fileName;
    FileKit::writeAtomically(file, request.encode());
    return file;
}

LocalUpdateRequest LocalUpdateRequest::read(const QString &requestPath)
{
    if (!isInPlace(requestPath))
        throw UpdateInstaller::Failure(QStringLiteral("更新请求位置无效"));
    const LocalUpdateRequest request = decode(UpdateFileReader::read(requestPath));
    // The update must go strictly upwards: build 41 to 42 passes, 42 to 42 does not. A parent of
    // 0, 1 or below is refused, as 1 is the init process and no application.
    if (request.currentBuild < 1 || request.currentBuild >= request.manifest.build || request.parentPID < 2
        || !request.targetPath.endsWith(QLatin1String(".app")))
        throw UpdateInstaller::Failure(QStringLiteral("更新请求的应用或版本无效"));
    return request;
}

QByteArray LocalUpdateRequest::encode() const
{
    QJsonObject object{{QStringLiteral("targetPath"), targetPath},
                       {QStringLiteral("parentPID"), parentPID},
                       {QStringLiteral("currentBuild"), currentBuild},
                       {QStringLiteral("manifest"), manifest.toJson()}};
    if (uiFixture)
        object.insert(QStringLiteral("uiFixture"), *uiFixture);
    return UpdateJsonKit::encode(object);
}

LocalUpdateRequest LocalUpdateRequest::decode(const QByteArray &json)
{
    const JsonDecoder decoder(UpdateJsonKit::decodeObject(json));
    LocalUpdateRequest request;
    request.targetPath = decoder.text(QStringLiteral("targetPath"));
    const qint64 pid = decoder.integer(QStringLiteral("parentPID"));
    // The range is checked before narrowing; otherwise 4294967298 would turn into pid 2 and pass
    // for a real one.
    if (pid < std::numeric_limits<qint32>::min() || pid > std::numeric_limits<qint32>::max())
        throw DecodingError::invalidValue(QStringLiteral("parentPID"), QString::number(pid));
    request.parentPID = qint32(pid);
    request.currentBuild = decoder.integer(QStringLiteral("currentBuild"));
    const std::optional<JsonDecoder> manifest = decoder.optionalObject(QStringLiteral("manifest"));
    if (!manifest)
        throw DecodingError::missingKey(QStringLiteral("manifest"));
    request.manifest = UpdateManifest::fromJson(manifest->object(), QStringLiteral("manifest"));
    request.uiFixture = decoder.optionalText(QStringLiteral("uiFixture"));
    return request;
}
