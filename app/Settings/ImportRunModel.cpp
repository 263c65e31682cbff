/*
 * Carries an import through two stages, a read-only preview and then the confirmed write. A
 * successful preview leaves a pending entry, which startPendingImport() consumes and
 * cancelPendingImport() drops. Each kind of work has its own busy flag, set before the work starts
 * and cleared when its future ends. Failures are caught from the future and turned into text, so
 * callers see only signals.
 */
#include "Settings/ImportRunModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/ZaveloError.h"
#include "Import/NotesSyncFolder.h"

#include <QPointer>

ImportRunModel::ImportRunModel(Services services, QObject *parent) : QObject(parent), m_services(std::move(services)) {}

QString ImportRunModel::notesFolder()
{
    return NotesSyncFolder::stored();
}

void ImportRunModel::setNotesFolder(const QString &folder)
{
    NotesSyncFolder::store(folder);
}

bool ImportRunModel::canImportNotes() const
{
    if (m_importingNotes)
        return false;
    // Only spaces and tabs count as blank here: a line break is a name's own character.
    const QString folder = notesFolder();
    for (const QChar c : folder)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    return false;
}

QString ImportRunModel::previewFailed(const std::exception_ptr &error)
{
    return QStringLiteral("❌ 预览失败：") + ZaveloError::describe(error);
}

void ImportRunModel::previewFlomo(const QString &path)
{
    if (m_importing || path.isEmpty())
        return;
    m_importing = true;
    m_flomoProgress = QStringLiteral("预览中...");
    Q_EMIT stateChanged();
    // The work captures the function and the path by value, not this, because it may still be
    // running when the model is gone.
    runPreview(Source::flomo, path, [preview = m_services.previewFlomo, path] { return preview(path); });
}

void ImportRunModel::previewNotes()
{
    if (!canImportNotes())
        return;
    m_importingNotes = true;
    Q_EMIT stateChanged();
    // The folder name is read here, before the work starts, so the worker thread never touches the
    // stored setting.
    runPreview(Source::notes, QString(),
               [preview = m_services.previewNotes, folder = notesFolder()] { return preview(folder); });
}

template <typename Preview>
void ImportRunModel::runPreview(Source source, const QString &path, Preview preview)
{
    WorkExecutor &executor = m_services.executor ? *m_services.executor : Background::sharedExecutor();
    Background::runThen(executor, this, std::move(preview), [this, source, path](QFuture<ImportPreviewSummary> done) {
        previewEnded(source, path, std::move(done));
    });
}

void ImportRunModel::previewEnded(Source source, const QString &path, QFuture<ImportPreviewSummary> done)
{
    (source == Source::flomo ? m_importing : m_importingNotes) = false;
    std::optional<ImportPreviewSummary> summary;
    QString failure;
    try {
        // result() rethrows what the preview threw; summary then stays empty and failure holds the
        // text.
        summary = done.result();
    } catch (...) {
        failure = previewFailed(std::current_exception());
    }
    // The busy flag is already down, so listeners enable their controls before an alert opens.
    Q_EMIT stateChanged();
    if (!summary) {
        Q_EMIT resultReady(failure);
        return;
    }
    // There is one pending slot for both sources: a later preview replaces an earlier unanswered
    // one.
    m_pending = Pending{source, path};
    m_preview = summary;
    Q_EMIT previewReady(summary->confirmationText());
}

void ImportRunModel::startPendingImport()
{
    if (!m_pending)
        return;
    // Copied and cleared before the import starts, so a second call finds nothing to run.
    const Pending pending = *m_pending;
    m_pending.reset();
    m_preview.reset();
    if (pending.source == Source::flomo) {
        m_importing = true;
        m_flomoProgress = QStringLiteral("导入中...");
        Q_EMIT stateChanged();
        // Taking the future rather than its value lets the continuation run after a failure too.
        m_services.importFlomo(pending.path).then(this, [this](QFuture<QString> done) {
            deliver(m_importing, std::move(done), QStringLiteral("❌ 导入失败："));
        });
        return;
    }
    m_importingNotes = true;
    m_notesProgress = QStringLiteral("准备中...");
    Q_EMIT stateChanged();
    QPointer<ImportRunModel> self(this);
    const Progress progress = [self](const QString &text) {
        // Progress may arrive after the model is gone or the import has ended; late text is
        // ignored.
        if (!self || !self->m_importingNotes)
            return;
        self->m_notesProgress = text;
        Q_EMIT self->stateChanged();
    };
    m_services.importNotes(progress).then(this, [this](QFuture<QString> done) {
        // Cleared before deliver() emits stateChanged(), otherwise the next preview would show
        // this import's last text.
        m_notesProgress.clear();
        deliver(m_importingNotes, std::move(done), QStringLiteral("❌ 导入失败："));
    });
}

void ImportRunModel::cancelPendingImport()
{
    m_pending.reset();
    m_preview.reset();
}

void ImportRunModel::clearImportedNotes()
{
    if (!canClearNotes())
        return;
    m_clearingNotes = true;
    Q_EMIT stateChanged();
    m_services.clearImportedNotes().then(this, [this](QFuture<QString> done) {
        deliver(m_clearingNotes, std::move(done), QStringLiteral("❌ 删除失败："));
    });
}

// The caller passes its own busy flag by reference; it drops before either signal goes out.
void ImportRunModel::deliver(bool &flag, QFuture<QString> done, const QString &failurePrefix)
{
    flag = false;
    QString text;
    try {
        text = done.result();
    } catch (...) {
        text = failurePrefix + ZaveloError::describe(std::current_exception());
    }
    Q_EMIT stateChanged();
    Q_EMIT resultReady(text);
}
