#pragma once

#include "Import/FlomoMediaSource.h"
#include "Import/MediaReadBudget.h"

#include <QString>
#include <QStringList>
#include <memory>

class ZipArchive;

// A flomo export the user picked: a ZIP archive (by its extension) holding the page and
// its media, or the page file itself with its media beside it.
class FlomoExport {
public:
    // Reads the page; an archive's page is read whole only up to the per-file limit.
    // Throws FlomoImportError ("ZIP 文件过小", a split archive, one of more entries than an
    // export holds or of entries sharing their data, "ZIP 中没有找到 HTML 文件", or what
    // kept a page entry from being read:
    // a damaged entry, a name or text that is not UTF-8, encryption, another compression
    // method, the size) or the file error of an unreadable file or a page that is not UTF-8.
    static FlomoExport open(const QString &path, const MediaReadBudget::Limits &limits = {});

    const QString &path() const { return m_path; }
    const QString &page() const { return m_page; }
    bool isArchive() const { return m_archive != nullptr; }

    // The media the references name, read under `budget` as they are asked for.
    std::unique_ptr<FlomoMediaSource> media(const QStringList &references, MediaReadBudget &budget) const;

private:
    FlomoExport(QString path, QString page, std::shared_ptr<const ZipArchive> archive);

    // The first entry, in archive order, that is an HTML page readable as UTF-8; when there
    // is none, the error of the first page entry that could not be read.
    static QString pageOfArchive(const ZipArchive &archive, qint64 limit);

    QString m_path;
    QString m_page;
    std::shared_ptr<const ZipArchive> m_archive;
};
