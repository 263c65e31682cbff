/*
 * Copies a stored attachment to a path picked in a save panel. download settles and checks the
 * source path first, then asks the chooser, then runs copyReplacing in the background and handles
 * its outcome. The object may be destroyed while the panel or the copy is open, so the callbacks
 * carry copies of what they need and a QPointer to it. The finished signal follows a copy that
 * ran; a missing source or a cancelled panel ends without it.
 */
#include "Editor/Card/AttachmentDownloader.h"

#include "Core/AttachmentNamingKit.h"
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/VersionStore.h"
#include "Editor/Card/SaveTargetWriter.h"
#include "Editor/Sharing/SaveTarget.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

// The memo's text for `name` in `map`, nothing when absent or empty.
std::optional<QString> entry(const QMap<QString, QString> &map, const QString &name)
{
    const auto found = map.constFind(name);
    if (found == map.constEnd() || found->isEmpty())
        return std::nullopt;
    return *found;
}

} // namespace

AttachmentDownloader::AttachmentDownloader(SaveFileChooser *chooser, QObject *parent)
    : QObject(parent), m_chooser(chooser)
{
}

SaveFileRequest AttachmentDownloader::saveRequest(const Memo &memo, const QString &storedName)
{
    // The same naming call serves every attachment, audio or not. It learns only whether a
    // transcript exists, not what it says.
    const QString title = AttachmentNamingKit::audioDisplayName(
        storedName, entry(memo.attachmentDescriptions(), storedName), memo.audioTranscripts().contains(storedName),
        entry(memo.originalNames(), storedName));
    SaveFileRequest request;
    request.title = title;
    request.proposedName = AttachmentNamingKit::suggestedDownloadName(storedName, title);
    // Only the part after the last dot: "notes.tar.gz" gives "gz". A name without a dot gives an
    // empty suffix, and then no filter is set.
    const QString suffix = QFileInfo(storedName).suffix();
    request.defaultSuffix = suffix;
    // Only the file's own type, when the system knows one for its extension.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(storedName, QMimeDatabase::MatchExtension);
    // The default type is the catch-all for unknown extensions and would make a meaningless
    // filter. For "a.png" the filter is the type's description followed by "(*.png)".
    if (!suffix.isEmpty() && type.isValid() && !type.isDefault())
        request.nameFilter = QStringLiteral("%1 (*.%2)").arg(type.comment(), suffix);
    return request;
}

void AttachmentDownloader::download(const MemoCardInputs &inputs, const QString &storedName, QWidget *window)
{
    // Copied out of inputs, as the callbacks below may run after the caller's reference has gone.
    const auto onError = inputs.callbacks.onError;
    const auto report = [onError](const QString &message) {
        if (onError)
            onError(message);
    };
    // A name that is not a plain stored name could point out of the day folder.
    const QString source = inputs.attachmentManager && VersionStore::isSafeFilename(storedName)
        ? inputs.attachmentManager->filePath(storedName, inputs.date)
        : QString();
    // A refused name and a missing attachment manager both arrive here as an empty path and are
    // reported like a missing file. A directory at that path is turned away as well.
    if (source.isEmpty() || RootFiles::kindAt(source) != FileKit::EntryKind::file) {
        report(QStringLiteral("附件不存在：") + storedName);
        return;
    }
    SaveFileChooser &chooser = m_chooser ? *m_chooser : SaveFileChooser::shared();
    const QPointer<AttachmentDownloader> self(this);
    chooser.choose(window, saveRequest(inputs.memo, storedName),
                   [self, source, report](std::optional<SaveTarget> target) {
                       // Cancelling the panel is no error: nothing is reported and finished is not
                       // emitted, so a waiter cannot count on the signal after each download call.
                       if (!self || !target || target->path().isEmpty())
                           return;
                       // The worker gets two path strings and nothing of this object, which
                       // belongs to the main thread.
                       Background::runThen(
                           self.data(),
                           [source, path = target->path()]() -> std::optional<QString> {
                               // The error becomes its message here, so the outcome crosses back
                               // to the main thread as a plain value: nothing for success, the
                               // reason for a failure.
                               try {
                                   copyReplacing(source, path);
                                   return std::nullopt;
                               } catch (const ZaveloError &error) {
                                   return error.message();
                               }
                           },
                           [self, report, target = *target](const std::optional<QString> &failure) {
                               if (failure) {
                                   qCCritical(Logger::app).noquote() << Logger::withPrivate(u"附件下载失败：%1", *failure);
                                   report(QStringLiteral("下载失败：") + *failure);
                               } else {
                                   // Called only after the copy has fully replaced the chosen
                                   // file, never after a failure.
                                   target.saved();
                               }
                               Q_EMIT self->finished();
                           });
                   });
}

void AttachmentDownloader::copyReplacing(const QString &from, const QString &to)
{
    // A regular file only: a pipe put in its place would block the copy for good.
    const UniqueFd source = RootFiles::openRegularFile(from);
    // The descriptor is lent, not handed over: source closes it when this function returns or
    // throws.
    SaveTargetWriter::replaceWithCopy(source.get(), from, to);
}
