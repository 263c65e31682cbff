/*
 * Drives two independent undo flows, flomo and Notes, through the same steps. askUndo() counts
 * what would be moved and emits a confirmation request; confirmUndo() runs the undo and emits a
 * result line. One running flag per flow covers both steps, and the texts come from static
 * functions that depend only on their arguments.
 */
#include "Settings/ImportSettingsModel.h"

#include "Core/Extensions/ZaveloError.h"

ImportSettingsModel::ImportSettingsModel(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

bool ImportSettingsModel::canAskUndo(Undo undo) const
{
    return undo == Undo::flomo ? !m_runningFlomo : !m_runningNotes;
}

void ImportSettingsModel::askUndo(Undo undo)
{
    if (!canAskUndo(undo))
        return;
    setRunning(undo, true);
    const auto count = undo == Undo::flomo ? m_services.countFlomoImports : m_services.countLatestNotesImport;
    count().then(this, [this, undo](QFuture<int> done) {
        // Lowered before the confirmation is requested, so the flag is down while the question is
        // open; confirmUndo() raises it again.
        setRunning(undo, false);
        int found = 0;
        try {
            found = done.result();
        } catch (...) {
            // A failed count ends the flow here with a result line, and no confirmation is
            // requested.
            Q_EMIT resultReady(QStringLiteral("❌ ") + ZaveloError::describe(std::current_exception()));
            return;
        }
        Q_EMIT confirmationRequested(undo, confirmationTitle(undo), confirmationText(undo, found));
    });
}

void ImportSettingsModel::confirmUndo(Undo undo)
{
    setRunning(undo, true);
    const auto run = undo == Undo::flomo ? m_services.undoFlomoImport : m_services.undoLatestNotesImport;
    run().then(this, [this, undo](QFuture<ImportUndoManager::Outcome> done) {
        setRunning(undo, false);
        try {
            Q_EMIT resultReady(resultText(undo, done.result()));
        } catch (...) {
            Q_EMIT resultReady(QStringLiteral("❌ ") + ZaveloError::describe(std::current_exception()));
        }
    });
}

void ImportSettingsModel::setRunning(Undo undo, bool running)
{
    // The only place the flags change, so each change is followed by enablementChanged().
    bool &flag = undo == Undo::flomo ? m_runningFlomo : m_runningNotes;
    flag = running;
    Q_EMIT enablementChanged();
}

QString ImportSettingsModel::confirmationTitle(Undo undo)
{
    return undo == Undo::flomo ? QStringLiteral("确认撤销") : QStringLiteral("确认撤销备忘录导入");
}

QString ImportSettingsModel::confirmationText(Undo undo, int count)
{
    if (undo == Undo::flomo)
        return QStringLiteral("将删除 %1 条从 flomo 导入的笔记，可在回收站中恢复。").arg(count);
    // A Notes count of 0 still reaches the confirmation, with this text instead of a number.
    if (count < 1)
        return QStringLiteral("没有找到可撤销的备忘录导入批次。");
    return QStringLiteral("将把最近一次备忘录导入的 %1 条笔记移入回收站，可从回收站恢复。").arg(count);
}

QString ImportSettingsModel::resultText(Undo undo, const ImportUndoManager::Outcome &outcome)
{
    QString text;
    if (undo == Undo::flomo)
        text = QStringLiteral("已将 %1 条 flomo 导入笔记移入回收站").arg(outcome.moved);
    else if (outcome.moved < 1 && outcome.failed < 1)
        text = QStringLiteral("没有找到可撤销的备忘录导入批次");
    else
        text = QStringLiteral("已将最近一次备忘录导入的 %1 条笔记移入回收站").arg(outcome.moved);
    // A frozen root moves nothing: say so instead of reporting a clean undo.
    if (outcome.failed > 0)
        text += QStringLiteral("，%1 条未能移入回收站").arg(outcome.failed);
    return text;
}
