/*
 * Copies files and pasted images into a day's attachments on one background queue. Each batch
 * captures the shared state instead of the importer, so it can outlive the importer, whose
 * destructor only raises a flag. Every source gives one outcome, in the order given, and a failure
 * is recorded there without ending the batch. Both import calls pass their future through landing,
 * which reports the imported names to the unsaved copies.
 */
#include "Editor/Focus/FocusAttachmentImporter.h"

#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/SerialQueue.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/DataWriteCoordinator.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>
#include <atomic>

namespace {

// One queue for every editor's imports, made on first use and kept for the process: an
// editor that goes never waits for it to end.
SerialQueue &importQueue()
{
    static auto *queue = new SerialQueue(QStringLiteral("FocusAttachmentImports"));
    return *queue;
}

} // namespace

// What the queue's thread and the importer share. All but the flag is const, so it can be read
// from both without a lock.
struct FocusAttachmentImporter::Shared {
    Shared(AttachmentManager m, QString root, QDate d) : manager(std::move(m)), rootPath(std::move(root)), day(d) {}

    bool isAbandoned() const { return abandoned.load(std::memory_order_acquire); }
    Outcome importOne(const QString &sourcePath) const;
    Outcome importPasted(const PastedImageAttachment &image) const;

    const AttachmentManager manager;
    const QString rootPath;
    const QDate day;
    // Set when the importer goes: nothing more is copied, and the copy under way stops.
    std::atomic<bool> abandoned = false;
};

FocusAttachmentImporter::FocusAttachmentImporter(AttachmentManager manager, QString rootPath, QDate day,
                                                 UnsavedAttachmentCopies copies)
    : m_shared(std::make_shared<Shared>(std::move(manager), std::move(rootPath), day)), m_copies(std::move(copies))
{
}

FocusAttachmentImporter::~FocusAttachmentImporter()
{
    // Does not wait: a running batch holds its own reference to the shared state and sees the flag
    // at its next check.
    m_shared->abandoned.store(true, std::memory_order_release);
}

QFuture<QList<FocusAttachmentImporter::Outcome>> FocusAttachmentImporter::importFiles(const QStringList &filePaths)
{
    return landing(Background::run(importQueue(), [shared = m_shared, filePaths] {
        QList<Outcome> outcomes;
        for (const QString &path : filePaths)
            outcomes.append(shared->importOne(path));
        return outcomes;
    }));
}

QFuture<QList<FocusAttachmentImporter::Outcome>>
FocusAttachmentImporter::importPastedImages(const QList<PastedImageAttachment> &images)
{
    return landing(Background::run(importQueue(), [shared = m_shared, images] {
        QList<Outcome> outcomes;
        // An image that is already a file is imported from its path; one that holds only data is
        // first written to a temporary file.
        for (const PastedImageAttachment &image : images)
            outcomes.append(image.isFile() ? shared->importOne(image.filePath) : shared->importPasted(image));
        return outcomes;
    }));
}

QFuture<QList<FocusAttachmentImporter::Outcome>> FocusAttachmentImporter::landing(QFuture<QList<Outcome>> batch)
{
    // Runs over a finished batch and names only what was imported, leaving out failed and
    // abandoned items.
    return m_copies.addOnceLanded<QList<Outcome>>(std::move(batch), m_shared->day, [](const QList<Outcome> &outcomes) {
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
    // A new UUID in each name keeps pastes from overwriting each other's temporary file.
    return QDir::temp().filePath(QStringLiteral("zavelo-paste-")
                                 + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
                                 + fileExtension);
}

FocusAttachmentImporter::Outcome FocusAttachmentImporter::Shared::importOne(const QString &sourcePath) const
{
    // Whatever is thrown becomes the outcome's last field, so the files after this one still get
    // their turn.
    try {
        // Handed to the import so that it can ask during the copy, not just before it.
        const auto stopped = [this] { return isAbandoned(); };
        return {DataWriteCoordinator::shared(rootPath).write([&] { return manager.importFile(sourcePath, day, stopped); }),
                std::nullopt, std::nullopt};
    } catch (...) {
        return {std::nullopt, std::nullopt, ZaveloError::describe(std::current_exception())};
    }
}

FocusAttachmentImporter::Outcome FocusAttachmentImporter::Shared::importPasted(const PastedImageAttachment &image) const
{
    // An outcome with no field set: neither imported nor failed.
    if (isAbandoned())
        return {};
    const QString tempPath = pastedImageTempPath(image.fileExtension);
    QSaveFile file(tempPath);
    // A short write counts as a failure too. QSaveFile puts the file at its path only on commit,
    // so the import cannot find a half-written image there.
    if (!file.open(QIODevice::WriteOnly) || file.write(image.data) != image.data.size() || !file.commit()) {
        const QString reason = file.errorString();
        QFile::remove(tempPath);
        // A failed temporary write goes into the second field, apart from an import's error in the
        // third.
        return {std::nullopt, reason, std::nullopt};
    }
    // A failed import comes back as an outcome instead of a throw, so the temporary file is
    // removed either way.
    Outcome outcome = importOne(tempPath);
    QFile::remove(tempPath);
    return outcome;
}
