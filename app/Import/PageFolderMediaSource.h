#pragma once

#include "Core/Storage/UniqueFd.h"
#include "Import/FlomoMediaSource.h"
#include "Import/MediaReadBudget.h"

#include <QString>
#include <memory>

// The media beside an export page. A reference is read only from inside the page's
// folder: its path is opened one component at a time without following symbolic links,
// "", "." and ".." components are refused, and only a regular file is read. A reference
// with a URL scheme names nothing here.
class PageFolderMediaSource : public FlomoMediaSource {
public:
    PageFolderMediaSource(QString folder, MediaReadBudget &budget);

    std::optional<qint64> size(const QString &reference) override;
    std::optional<QByteArray> load(const QString &reference) override;
    bool stream(const QString &reference, const Take &take) override;

private:
    struct OpenFile {
        UniqueFd fd;
        qint64 size = 0;
    };
    // The reference's regular file, opened for reading.
    std::optional<OpenFile> open(const QString &reference) const;

    QString m_folder;
    MediaReadBudget &m_budget;
};
