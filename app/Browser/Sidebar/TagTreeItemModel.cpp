/*
 * Serves nested nodes as an item tree by numbering them depth-first and storing that number as
 * each index's internal id. Parent, child and data queries go straight to the numbered slot
 * instead of walking the tree. Slots point into the node list held here, so both are replaced
 * together inside one model reset, which also invalidates the views' old indexes.
 */
#include "Browser/Sidebar/TagTreeItemModel.h"

TagTreeItemModel::TagTreeItemModel(TagScope scope, QObject *parent) : QAbstractItemModel(parent), m_scope(scope) {}

void TagTreeItemModel::setNodes(QList<TagNode> nodes)
{
    beginResetModel();
    m_roots = std::move(nodes);
    m_slots.clear();
    m_rootSlots.clear();
    for (int row = 0; row < m_roots.size(); ++row) {
        m_rootSlots.append(int(m_slots.size()));
        flatten(m_roots.at(row), -1, row);
    }
    endResetModel();
}

// The parent takes its number before its children. Roots a (with children b and c) and d become
// slots 0, 1, 2 and 3; the root slots are 0 and 3, and a's children are 1 and 2.
void TagTreeItemModel::flatten(const TagNode &node, int parentSlot, int row)
{
    const int slot = int(m_slots.size());
    m_slots.push_back(Slot{&node, parentSlot, row, {}});
    for (int childRow = 0; childRow < node.children.size(); ++childRow) {
        // The current size is the number the child is about to get. The slot is looked up anew
        // each time because the recursion grows the vector, which may move its elements.
        m_slots[slot].children.append(int(m_slots.size()));
        flatten(node.children.at(childRow), slot, childRow);
    }
}

const TagTreeItemModel::Slot *TagTreeItemModel::slotOf(const QModelIndex &index) const
{
    // An internal id means a slot number only in this model's own indexes.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return &m_slots.at(index.internalId());
}

QModelIndex TagTreeItemModel::indexOfTag(const QString &tag) const
{
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
        if (m_slots[slot].node->tag == tag)
            return createIndex(m_slots[slot].row, 0, quintptr(slot));
    }
    return {};
}

QModelIndex TagTreeItemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const QList<int> &siblings = parent.isValid() ? slotOf(parent)->children : m_rootSlots;
    if (row >= siblings.size())
        return {};
    return createIndex(row, 0, quintptr(siblings.at(row)));
}

QModelIndex TagTreeItemModel::parent(const QModelIndex &child) const
{
    const Slot *slot = slotOf(child);
    if (!slot || slot->parent < 0)
        return {};
    // Built from the parent's own row, so it equals the index that index() gives for that node.
    return createIndex(m_slots.at(slot->parent).row, 0, quintptr(slot->parent));
}

int TagTreeItemModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rootSlots.size());
    const Slot *slot = slotOf(parent);
    return slot ? int(slot->children.size()) : 0;
}

int TagTreeItemModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TagTreeItemModel::data(const QModelIndex &index, int role) const
{
    const Slot *slot = slotOf(index);
    if (!slot)
        return {};
    const TagNode &node = *slot->node;
    switch (role) {
    case Qt::DisplayRole:
        return node.name;
    case TagRole:
        return node.tag;
    case CountRole:
        return node.count;
    case OwnCountRole:
        return node.ownCount;
    case ScopeRole:
        return int(m_scope);
    default:
        return {};
    }
}

Qt::ItemFlags TagTreeItemModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the space outside the rows, which accepts drops as well.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}
