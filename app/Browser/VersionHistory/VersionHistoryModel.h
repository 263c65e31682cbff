#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/VersionEntry.h"
#include "Core/Storage/VersionStore.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class SearchIndex;

// The saved versions of one memo, the one chosen for preview, and the sheet's three jobs:
// listing, restoring the chosen version over the memo (checked against the memo as the
// sheet opened with it) and deleting every version. Each job runs on the worker pool; the
// model is busy until its answer is back on the main thread.
//
// A restore's outcome reaches its receivers even when the model is gone by then (the sheet
// was closed while the restore ran): the memo file has changed, and whoever shows it must
// learn so.
class VersionHistoryModel : public QObject {
    Q_OBJECT
public:
    using OnRestored = std::function<void(const QDate &restoredDay)>;
    using OnRestoreFailed = std::function<void(const QString &reason)>;

    VersionHistoryModel(VersionStore store, Memo memo, QDate day, QObject *parent = nullptr);

    // The index that learns of a restored memo, so timelines read from it show the
    // restored text; none: nothing is told. Must outlive the model's jobs.
    void setSearchIndex(SearchIndex *index) { m_index = index; }
    // Told of every successful restore with the memo's day, whether or not the model still
    // exists. Guards what it touches itself.
    void setOnRestored(OnRestored onRestored) { m_onRestored = std::move(onRestored); }
    // Told why a restore failed when the model is gone by then; while it lives,
    // restoreFailed() says so instead. Guards what it touches itself.
    void setOnRestoreFailedUnseen(OnRestoreFailed onFailed) { m_onRestoreFailedUnseen = std::move(onFailed); }

    const Memo &memo() const { return m_memo; }
    const QDate &day() const { return m_day; }
    const QList<VersionEntry> &versions() const { return m_versions; }
    // The previewed version, if any.
    const VersionEntry *selectedVersion() const;
    int selectedIndex() const { return m_selected; }
    void select(int index);
    bool isBusy() const { return m_busy; }
    // Listed at least once.
    bool hasLoaded() const { return m_loaded; }

    QString countText() const;
    QString clearQuestion() const;
    // "M月d日 HH:mm".
    static QString timeText(const QDateTime &time);

    // Lists the versions, newest first, and previews the newest.
    void load();
    // Makes the previewed version the memo's text.
    void restore();
    // Deletes every version, then lists again (what is left after a failure shows).
    void clear();

Q_SIGNALS:
    // The list of versions changed (and with it the previewed one).
    void versionsChanged();
    // Another version is previewed; `previous` is the index previewed before (or -1).
    void selectionChanged(int previous);
    // A job started or ended.
    void busyChanged(bool busy);
    void restored(const QDate &day);
    // The user's text of why the job failed.
    void restoreFailed(const QString &reason);
    void clearFailed(const QString &reason);

private:
    void setBusy(bool busy);

    const VersionStore m_store;
    const Memo m_memo;
    const QDate m_day;
    SearchIndex *m_index = nullptr;
    OnRestored m_onRestored;
    OnRestoreFailed m_onRestoreFailedUnseen;
    QList<VersionEntry> m_versions;
    int m_selected = -1;
    bool m_busy = false;
    bool m_loaded = false;
};
