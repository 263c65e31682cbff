#include "Import/FlomoExport.h"

#include "Core/Extensions/PathKit.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Import/FlomoImportError.h"
#include "Import/PageFolderMediaSource.h"
#include "Import/ZipArchive.h"
#include "Import/ZipMediaSource.h"

#include <QFileInfo>
#include <QStringDecoder>

FlomoExport::FlomoExport(QString path, QString page, std::shared_ptr<const ZipArchive> archive)
    : m_path(std::move(path)), m_page(std::move(page)), m_archive(std::move(archive))
{
}

FlomoExport FlomoExport::open(const QString &path)
{
    if (PathKit::pathExtension(path).toLower() != QLatin1String("zip"))
        return FlomoExport(path, FileKit::readUtf8(path, ReadLimits::memoText), nullptr);
    auto archive = std::make_shared<const ZipArchive>(path);
    if (archive->size() < 5)
        throw FlomoImportError::zipTooSmall();
    QString page = pageOfArchive(*archive);
    return FlomoExport(path, std::move(page), std::move(archive));
}

QString FlomoExport::pageOfArchive(const ZipArchive &archive)
{
    // The page is read whole like any entry, under the same size limit as a media file.
    const qint64 limit = MediaReadBudget::Limits{}.perFile;
    for (const ZipArchive::Entry &entry : archive.entries()) {
        const QString lower = entry.name.toLower();
        if (entry.isFolder() || !(lower.endsWith(QLatin1String(".html")) || lower.endsWith(QLatin1String(".htm"))))
            continue;
        if (entry.uncompressedSize > limit)
            continue;
        const std::optional<QByteArray> bytes = archive.contents(entry);
        if (!bytes)
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString page = decoder.decode(*bytes);
        if (!decoder.hasError())
            return page;
    }
    throw FlomoImportError::noPageInZip();
}

std::unique_ptr<FlomoMediaSource> FlomoExport::media(const QStringList &references, MediaReadBudget &budget) const
{
    if (m_archive)
        return std::make_unique<ZipMediaSource>(m_archive, references, budget);
    return std::make_unique<PageFolderMediaSource>(QFileInfo(m_path).absolutePath(), budget);
}
