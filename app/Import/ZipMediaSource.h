#pragma once

#include "Import/FlomoMediaSource.h"
#include "Import/MediaReadBudget.h"
#include "Import/ZipArchive.h"

#include <QHash>
#include <QStringList>
#include <memory>

// The media of an archived export. Walking the entries once, each entry goes to the
// longest wanted reference that names it (FlomoMediaRef::claimant), and a reference takes
// the first entry it is given; only the entries taken are kept.
class ZipMediaSource : public FlomoMediaSource {
public:
    ZipMediaSource(std::shared_ptr<const ZipArchive> archive, const QStringList &references, MediaReadBudget &budget);

    std::optional<qint64> size(const QString &reference) override;
    std::optional<QByteArray> load(const QString &reference) override;
    bool stream(const QString &reference, const Take &take) override;

private:
    const ZipArchive::Entry *entryOf(const QString &reference) const;

    std::shared_ptr<const ZipArchive> m_archive;
    QHash<QString, ZipArchive::Entry> m_entryOf;
    MediaReadBudget &m_budget;
};
