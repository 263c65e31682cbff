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
    // Reads the page. Throws FlomoImportError ("ZIP 文件过小", "ZIP 中没有找到 HTML 文件")
    // or the file error of an unreadable file or a page that is not UTF-8.
    static FlomoExport open(const QString &path);

    const QString &path() const { return m_path; }
    const QString &page() const { return m_page; }
    bool isArchive() const { return m_archive != nullptr; }

    // The media the references name, read under `budget` as they are asked for.
    std::unique_ptr<FlomoMediaSource> media(const QStringList &references, MediaReadBudget &budget) const;

private:
    FlomoExport(QString path, QString page, std::shared_ptr<const ZipArchive> archive);

    // The first entry, in archive order, that is an HTML page readable as UTF-8.
    static QString pageOfArchive(const ZipArchive &archive);

    QString m_path;
    QString m_page;
    std::shared_ptr<const ZipArchive> m_archive;
};
