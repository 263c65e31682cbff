#pragma once

#include "Import/FlomoMediaSource.h"
#include "Import/MediaReadBudget.h"

#include <QString>

// The media beside an export page. A reference is read only from inside the page's
// folder: its path is opened one component at a time without following symbolic links,
// "", "." and ".." components are refused, and only a regular file is read. A reference
// with a URL scheme names nothing here.
class PageFolderMediaSource : public FlomoMediaSource {
public:
    PageFolderMediaSource(QString folder, MediaReadBudget &budget);

    std::optional<QByteArray> load(const QString &reference) override;

private:
    QString m_folder;
    MediaReadBudget &m_budget;
};
