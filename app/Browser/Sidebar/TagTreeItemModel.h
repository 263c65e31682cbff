#pragma once

#include "Browser/Sidebar/TagNode.h"
#include "Browser/Sidebar/TagScope.h"

#include <QAbstractItemModel>
#include <vector>

// One sidebar tag tree (or the flat pinned list) as an item model, for views that paint
// their rows with a delegate. The nodes are replaced as a whole by setNodes(), which the
// sidebar calls when a list, the sort mode or the tag settings change, never while a view
// paints.
class TagTreeItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        TagRole = Qt::UserRole + 1, // QString: the full path
        CountRole,                  // int: the number shown
        OwnCountRole,               // int: the entry of exactly this path
        ScopeRole,                  // int: TagScope
    };

    explicit TagTreeItemModel(TagScope scope, QObject *parent = nullptr);

    TagScope scope() const { return m_scope; }
    void setNodes(QList<TagNode> nodes);
    const QList<TagNode> &nodes() const { return m_roots; }
    // The index of the node with that path, or an invalid one.
    QModelIndex indexOfTag(const QString &tag) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // Nodes flattened once per setNodes(): each knows its parent and its children's slots.
    struct Slot {
        const TagNode *node = nullptr;
        int parent = -1; // slot of the parent, -1 for a root
        int row = 0;     // row under the parent
        QList<int> children;
    };

    void flatten(const TagNode &node, int parentSlot, int row);
    const Slot *slotOf(const QModelIndex &index) const;

    const TagScope m_scope;
    QList<TagNode> m_roots;
    std::vector<Slot> m_slots;
    QList<int> m_rootSlots;
};
