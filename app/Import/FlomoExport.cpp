/*
 * Opens an export that is either a bare page or a ZIP archive with the page inside, and keeps the
 * page's text. Whether an archive is held decides later where media() looks for the pictures and
 * other files.
 */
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

FlomoExport FlomoExport::open(const QString &path, const MediaReadBudget::Limits &limits)
{
    // Decided by the extension alone, in any case of letters. Other files are read as UTF-8 text
    // under the memo limit; the per-file limit given by the caller applies to a page inside an
    // archive.
    if (PathKit::pathExtension(path).toLower() != QLatin1String("zip"))
        return FlomoExport(path, FileKit::readUtf8(path, ReadLimits::memoText), nullptr);
    auto archive = std::make_shared<const ZipArchive>(path);
    if (archive->size() < 5)
        throw FlomoImportError::zipTooSmall();
    // Read before the archive pointer is moved into the result below.
    QString page = pageOfArchive(*archive, limits.perFile);
    return FlomoExport(path, std::move(page), std::move(archive));
}

// The first page that can be read wins. A bad one does not end the search, but the first problem
// is kept: an encrypted a.html followed by a good b.htm gives b.htm, while two bad ones throw the
// error of a.html.
QString FlomoExport::pageOfArchive(const ZipArchive &archive, qint64 limit)
{
    const auto isPageName = [](const QString &name) {
        const QString lower = name.toLower();
        return lower.endsWith(QLatin1String(".html")) || lower.endsWith(QLatin1String(".htm"));
    };
    std::optional<QString> page;
    std::optional<FlomoImportError> firstProblem;
    const auto problem = [&firstProblem](FlomoImportError error) {
        if (!firstProblem)
            firstProblem = std::move(error);
    };
    archive.forEachEntry([&](const ZipArchive::Entry &entry) {
        if (entry.isFolder())
            return true;
        if (!isPageName(entry.name)) {
            // With no decoded name, the raw bytes are read as Latin-1, which accepts any byte, so
            // the ending can still be recognised.
            if (entry.name.isEmpty() && isPageName(QString::fromLatin1(entry.record.name)))
                problem(FlomoImportError::pageNameNotUtf8());
            return true;
        }
        // Checked before unpacking; a page of exactly the limit is accepted.
        if (entry.size() > limit) {
            problem(FlomoImportError::pageTooLarge(limit));
            return true;
        }
        const ZipArchive::Contents contents = archive.contents(entry);
        switch (contents.outcome) {
        case ZipInflater::Outcome::whole: {
            // Stateless makes a character cut off at the end an error instead of a remainder kept
            // for a next call.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = decoder.decode(contents.bytes);
            if (!decoder.hasError()) {
                page = std::move(text);
                return false;
            }
            problem(FlomoImportError::pageNotUtf8());
            return true;
        }
        case ZipInflater::Outcome::encrypted:
            problem(FlomoImportError::pageEncrypted());
            return true;
        case ZipInflater::Outcome::unsupportedMethod:
            problem(FlomoImportError::pageCompressionUnsupported());
            return true;
        default:
            problem(FlomoImportError::pageDamaged());
            return true;
        }
    });
    if (page)
        return *page;
    // Reached only when no page could be read; without any problem noted, no entry had a page's
    // name.
    if (firstProblem)
        throw *firstProblem;
    throw FlomoImportError::noPageInZip();
}

std::unique_ptr<FlomoMediaSource> FlomoExport::media(const QStringList &references, MediaReadBudget &budget) const
{
    if (m_archive)
        return std::make_unique<ZipMediaSource>(m_archive, references, budget);
    // Files are looked up from the folder that contains the page.
    return std::make_unique<PageFolderMediaSource>(QFileInfo(m_path).absolutePath(), budget);
}
