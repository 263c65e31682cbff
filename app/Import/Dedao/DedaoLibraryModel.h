#pragma once

#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/DayStore.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class SearchIndex;

// The state of the notes library: every memo under the root tag "得到大脑", newest first,
// the search text, the chip selection (a full tag or imageOnlySelection), the selected
// memo, and what is derived from them (the list, the chips, the summary). The derived values
// are recomputed when the items, the query, the tag or the loading state change, never
// when they are read.
//
// Loads run on the executor; the newest one started wins and isLoading lasts until it ends.
// A deletion moves the memo to the trash on the executor, patches the search index and
// drops the memo from the list and from any load still running; a refused one is reported
// through `reportError` as "删除失败：" + the reason. Main thread.
class DedaoLibraryModel : public QObject {
    Q_OBJECT
public:
    static inline const QString imageOnlySelection = QStringLiteral("_image_only");

    struct Item {
        QDate date;
        Memo memo;
        // The memo's memoId, else its run-time identity.
        QString id() const;
    };
    struct TagCount {
        QString tag;
        int count = 0;
        bool operator==(const TagCount &) const = default;
    };
    using ErrorReporter = std::function<void(const QString &text)>;

    // `searchIndex` must outlive the model and every job it starts.
    DedaoLibraryModel(DayStore dayStore, SearchIndex &searchIndex, ErrorReporter reportError, WorkExecutor &executor,
                      QObject *parent = nullptr);

    const QList<Item> &items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    const QString &query() const { return m_query; }
    const std::optional<QString> &selectedTag() const { return m_selectedTag; }
    const std::optional<QString> &selectedItemId() const { return m_selectedItemId; }

    const QList<Item> &filteredItems() const { return m_filteredItems; }
    const QList<TagCount> &availableTags() const { return m_availableTags; }
    int imageOnlyCount() const { return m_imageOnlyCount; }
    const QString &summaryText() const { return m_summaryText; }
    // The selected item among the filtered ones, else among all; none without a selection.
    std::optional<Item> selectedItem() const;
    // The highlight for the detail pane: the query as typed when it is not blank.
    std::optional<QString> highlightKeyword() const;

    // Back to the state of a new library (nothing loaded, loading, no query, tag or selection).
    void reset();
    void loadItems();
    void setQuery(const QString &query);
    // "全部": no tag.
    void selectAllTags();
    // A chip press: selects the tag, or clears it when it is the selected one.
    void toggleTag(const QString &tag);
    void selectItem(const QString &id);
    // Moves the item's memo to the trash.
    void deleteItem(const Item &item);

    static QString previewTitle(const Memo &memo);
    // The memo's tags under the root, without "得到大脑/".
    static QStringList previewTags(const Memo &memo);
    static bool isImageOnly(const Memo &memo);

Q_SIGNALS:
    // The items, the list, the chips, the summary or the loading state changed.
    void contentChanged();
    void selectionChanged();
    void queryChanged();
    // A deletion ended (either way).
    void deletionFinished();

private:
    void recompute();
    void finishLoad(quint64 generation, QList<Item> items);

    DayStore m_dayStore;
    SearchIndex &m_searchIndex;
    ErrorReporter m_reportError;
    WorkExecutor &m_executor;

    QList<Item> m_items;
    bool m_isLoading = true;
    QString m_query;
    std::optional<QString> m_selectedTag;
    std::optional<QString> m_selectedItemId;
    quint64 m_loadGeneration = 0;
    // Ids deleted while a load ran: that load's result must not bring them back.
    QSet<QString> m_deletedDuringLoad;

    QList<Item> m_filteredItems;
    QList<TagCount> m_availableTags;
    int m_imageOnlyCount = 0;
    QString m_summaryText;
};
