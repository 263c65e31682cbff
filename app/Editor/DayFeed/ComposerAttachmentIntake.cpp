/*
 * Turns pastes, picked files and drops into lists of Import and passes them to importAll(), which
 * has the model copy them in and then deletes the temporary ones. Picture bytes first go to a
 * worker, which writes them into the private folder; its continuation on this object then starts
 * the import. The copy target is read from the model when the user acts, not when the background
 * work ends. Workers get copies of plain values and never touch this object.
 */
#include "Editor/DayFeed/ComposerAttachmentIntake.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Ui/AttachmentPicker.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/TextViews/PastedImageReader.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUuid>

namespace {

// A new name for each file keeps the pictures of one paste, and of pastes that overlap, apart in
// the one shared folder.
QString freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QList<QString> localFiles(const QMimeData &mime)
{
    QList<QString> paths;
    for (const QUrl &url : mime.urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

} // namespace

// The outcome for one pasted image. Both fields empty means the image was a file already and
// nothing had to be written.
struct ComposerAttachmentIntake::WrittenPicture {
    QString path;  // the temporary file, empty for a pasted file
    QString error; // why it could not be written
};

ComposerAttachmentIntake::ComposerAttachmentIntake(ComposerModel &model, WorkExecutor &executor, FilePicker picker,
                                                   QObject *parent)
    : QObject(parent), m_model(model), m_executor(executor), m_picker(std::move(picker)),
      m_temporary(QDir::tempPath() + QStringLiteral("/zavelo-composer-XXXXXX"))
{
    // Calling an empty std::function throws, so the real dialog stands in when no picker was
    // given.
    if (!m_picker)
        m_picker = [](QWidget *window) { return AttachmentPicker::showPicker(false, window); };
}

// A paste or drop still writing keeps its own copy of the folder path; its files land in
// a folder that is gone, so the write fails and nothing is left behind.
ComposerAttachmentIntake::~ComposerAttachmentIntake() = default;

QString ComposerAttachmentIntake::temporaryPath(const QString &fileName) const
{
    return m_temporary.path() + u'/' + fileName;
}

void ComposerAttachmentIntake::importAll(const QList<Import> &imports, const ComposerModel::CopyTarget &target,
                                         const std::function<void(int)> &done)
{
    QStringList paths;
    for (const Import &import : imports)
        paths.append(import.path);
    // With this object as context, the continuation runs on its thread. The imports are captured
    // by value because the caller's list is gone by then.
    m_model.copyAttachmentsIn(paths, target).then(this, [imports, done](int adopted) {
        // Temporary files go whether or not they were adopted; files the user picked or dropped
        // are left alone.
        for (const Import &import : imports) {
            if (import.isTemporary)
                QFile::remove(import.path);
        }
        if (done)
            done(adopted);
    });
}

void ComposerAttachmentIntake::importPastedImages(const QList<PastedImageAttachment> &images)
{
    if (images.isEmpty())
        return;
    // One entry per image, with an empty path for an image that is a file already, so that the
    // same index fits `images`, `toWrite` and `written`.
    QList<std::pair<QString, QByteArray>> toWrite;
    for (const PastedImageAttachment &image : images)
        toWrite.append(image.isFile() ? std::pair<QString, QByteArray>{}
                                      : std::pair{temporaryPath(QStringLiteral("zavelo-paste-") + freshUuid() + u'.'
                                                                + image.fileExtension),
                                                  image.data});
    // The second function reads the copy target in its capture list, so now and not after the
    // writing: the composer may hold something else by then.
    Background::runThen(
        m_executor, this,
        [toWrite] {
            QList<WrittenPicture> written;
            for (const auto &[path, bytes] : toWrite) {
                if (path.isEmpty()) {
                    written.append(WrittenPicture{});
                    continue;
                }
                // Caught for each picture, so that one failure does not cost the others. Whatever
                // was left at the path is removed and only the reason is passed on.
                try {
                    FileKit::writeAtomically(path, bytes);
                    written.append(WrittenPicture{path, {}});
                } catch (...) {
                    QFile::remove(path);
                    written.append(WrittenPicture{{}, ZaveloError::describe(std::current_exception())});
                }
            }
            return written;
        },
        [this, images, target = m_model.copyTarget()](const QList<WrittenPicture> &written) {
            importWrittenPictures(images, written, target);
        });
}

// Pairs images and results by index. For a picture, a file and a picture that failed, this reports
// one error and imports two files, of which only the first is deleted afterwards.
void ComposerAttachmentIntake::importWrittenPictures(const QList<PastedImageAttachment> &images,
                                                     const QList<WrittenPicture> &written,
                                                     const ComposerModel::CopyTarget &target)
{
    QList<Import> imports;
    for (qsizetype index = 0; index < images.size() && index < written.size(); ++index) {
        const PastedImageAttachment &image = images[index];
        const WrittenPicture &picture = written[index];
        if (image.isFile())
            imports.append({image.filePath, false});
        else if (!picture.error.isEmpty())
            m_model.setAiError(QStringLiteral("粘贴图片失败：") + picture.error);
        else
            imports.append({picture.path, true});
    }
    // Called even when no import is left, since pasteFinished() is sent only from this callback.
    importAll(imports, target, [this](int adopted) {
        if (adopted > 0) {
            m_model.setAiStatusMessage(QStringLiteral("已粘贴 %1 张图片").arg(adopted));
            m_model.saveQuickInputDraft();
        }
        Q_EMIT pasteFinished();
    });
}

void ComposerAttachmentIntake::showAttachPicker(QWidget *parent)
{
    QList<Import> imports;
    for (const QUrl &url : m_picker(parent))
        if (url.isLocalFile())
            imports.append({url.toLocalFile(), false});
    importAll(imports, m_model.copyTarget(), {});
}

bool ComposerAttachmentIntake::acceptsDrop(const QMimeData &mime)
{
    return !localFiles(mime).isEmpty() || PastedImageReader::mayHoldImages(mime);
}

void ComposerAttachmentIntake::handleDrop(const QMimeData &mime)
{
    // Paths and target are taken out at once, because the mime data belongs to the drop and must
    // not be used after it. Local files win: picture data in the same drop is then not read.
    const QList<QString> files = localFiles(mime);
    const ComposerModel::CopyTarget target = m_model.copyTarget();
    if (!files.isEmpty()) {
        // After the drop has been answered, as the platform expects.
        QMetaObject::invokeMethod(
            this,
            [this, files, target] {
                QList<Import> imports;
                for (const QString &path : files)
                    imports.append({path, false});
                importAll(imports, target, [this](int) { Q_EMIT dropFinished(); });
            },
            Qt::QueuedConnection);
        return;
    }
    // Picture data as plain values that can cross to the worker pool (QMimeData cannot).
    const QList<PastedImageReader::UnencodedPicture> candidates = PastedImageReader::read(mime).candidates;
    if (candidates.isEmpty())
        return;
    // Chosen here and not on the worker, which has no access to the temporary folder's object.
    const QString path = temporaryPath(freshUuid() + QStringLiteral(".png"));
    Background::runThen(
        m_executor, this,
        [candidates, path]() -> QString {
            // No result means that none of the candidates could be encoded; the empty path then
            // ends the drop without an import.
            const auto png = PastedImageReader::encodedPng(candidates);
            if (!png)
                return {};
            try {
                FileKit::writeAtomically(path, *png);
            } catch (...) {
                return path; // the import reports the missing file
            }
            return path;
        },
        [this, target](const QString &written) {
            if (written.isEmpty()) {
                Q_EMIT dropFinished();
                return;
            }
            importAll({{written, true}}, target, [this](int) { Q_EMIT dropFinished(); });
        });
}
