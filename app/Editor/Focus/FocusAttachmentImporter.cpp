#include "Editor/Focus/FocusAttachmentImporter.h"

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/DataWriteCoordinator.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

FocusAttachmentImporter::FocusAttachmentImporter(AttachmentManager manager, QString rootPath, QDate day,
                                                 UnsavedAttachmentCopies copies)
    : m_manager(std::move(manager)), m_rootPath(std::move(rootPath)), m_day(day), m_copies(std::move(copies)),
      m_queue(QStringLiteral("FocusAttachmentImports"))
{
}

QFuture<QList<FocusAttachmentImporter::Outcome>> FocusAttachmentImporter::importFiles(const QStringList &filePaths)
{
    return landing(m_queue.submit([this, filePaths] {
        QList<Outcome> outcomes;
        for (const QString &path : filePaths)
            outcomes.append(importOne(path));
        return outcomes;
    }));
}

QFuture<QList<FocusAttachmentImporter::Outcome>>
FocusAttachmentImporter::importPastedImages(const QList<PastedImageAttachment> &images)
{
    return landing(m_queue.submit([this, images] {
        QList<Outcome> outcomes;
        for (const PastedImageAttachment &image : images)
            outcomes.append(image.isFile() ? importOne(image.filePath) : importPasted(image));
        return outcomes;
    }));
}

QFuture<QList<FocusAttachmentImporter::Outcome>> FocusAttachmentImporter::landing(QFuture<QList<Outcome>> batch)
{
    return m_copies.addOnceLanded<QList<Outcome>>(std::move(batch), m_day, [](const QList<Outcome> &outcomes) {
        QStringList names;
        for (const Outcome &outcome : outcomes) {
            if (outcome.imported)
                names.append(outcome.imported->filename);
        }
        return names;
    });
}

QString FocusAttachmentImporter::pastedImageTempPath(const QString &fileExtension)
{
    return QDir::temp().filePath(QStringLiteral("zavelo-paste-")
                                 + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
                                 + fileExtension);
}

FocusAttachmentImporter::Outcome FocusAttachmentImporter::importOne(const QString &sourcePath) const
{
    try {
        return {DataWriteCoordinator::shared(m_rootPath).write([&] { return m_manager.importFile(sourcePath, m_day); }),
                std::nullopt, std::nullopt};
    } catch (...) {
        return {std::nullopt, std::nullopt, ZaveloError::describe(std::current_exception())};
    }
}

FocusAttachmentImporter::Outcome FocusAttachmentImporter::importPasted(const PastedImageAttachment &image) const
{
    const QString tempPath = pastedImageTempPath(image.fileExtension);
    QSaveFile file(tempPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(image.data) != image.data.size() || !file.commit()) {
        const QString reason = file.errorString();
        QFile::remove(tempPath);
        return {std::nullopt, reason, std::nullopt};
    }
    Outcome outcome = importOne(tempPath);
    QFile::remove(tempPath);
    return outcome;
}
