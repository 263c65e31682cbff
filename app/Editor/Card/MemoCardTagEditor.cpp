/*
 * Keeps a working copy of a memo's visible tags and hands back a changed memo only on save.
 * clickChip() fills the copy from the memo, the edit methods alter it and emit changed(), and
 * saveTags() passes the result to the host's callback. The stored memo is not updated by a save,
 * so setMemo() has to bring the saved one before the editor opens again, or it starts from the old
 * tags.
 */
#include "Editor/Card/MemoCardTagEditor.h"

#include "Core/Extensions/TextKit.h"
#include "Core/TagUtilities.h"

namespace {

bool isReserved(const QString &tag)
{
    return tag.startsWith(QLatin1Char('_'));
}

} // namespace

QStringList MemoCardTagEditor::visibleTags(const QStringList &tags)
{
    QStringList visible;
    for (const QString &tag : tags)
        if (!isReserved(tag))
            visible.append(tag);
    return visible;
}

bool MemoCardTagEditor::isRowShown(bool hasVisibleTag, bool editorOpen, int count)
{
    return hasVisibleTag || editorOpen || count >= 1;
}

void MemoCardTagEditor::setMemo(const Memo &memo, std::function<void(const QString &tag)> onTagClick,
                                std::function<void(const Memo &memo)> onUpdate)
{
    m_memo = memo;
    m_onTagClick = std::move(onTagClick);
    m_onUpdate = std::move(onUpdate);
}

// All fields are cleared before the signals go out, so a listener that reads the editor back finds
// it blank. openChanged() comes only if the editor was open, changed() in either case.
void MemoCardTagEditor::reset()
{
    m_editingTags.clear();
    m_newTagText.clear();
    m_editingTag.reset();
    m_editingTagText.clear();
    m_focusRequested = false;
    setOpen(false);
    Q_EMIT changed();
}

bool MemoCardTagEditor::takeFocusRequest()
{
    return std::exchange(m_focusRequested, false);
}

void MemoCardTagEditor::clickChip(const QString &tag)
{
    if (m_onTagClick) {
        m_onTagClick(tag);
        return;
    }
    // The rename, the working list and the focus request are set before setOpen(), because its
    // signal already lets listeners read them.
    m_editingTag = tag;
    m_editingTagText = tag;
    m_editingTags = visibleTags(m_memo.tags);
    m_focusRequested = true;
    setOpen(true);
    Q_EMIT changed();
}

void MemoCardTagEditor::beginRename(const QString &tag)
{
    m_editingTag = tag;
    m_editingTagText = tag;
    Q_EMIT changed();
}

void MemoCardTagEditor::setEditingTagText(const QString &text)
{
    m_editingTagText = text;
}

void MemoCardTagEditor::commitRename(const QString &from, const QString &to)
{
    // `to` may be a reference to m_editingTagText, as the tag row passes it, so that text must not
    // be cleared before cleanTag() has read it.
    m_editingTag.reset();
    const QString cleaned = TagUtilities::cleanTag(to).value_or(QString());
    // With the list a, b, renaming a to b changes nothing, since b is already listed.
    if (!cleaned.isEmpty() && cleaned != from && !m_editingTags.contains(cleaned)) {
        const qsizetype index = m_editingTags.indexOf(from);
        if (index >= 0)
            m_editingTags[index] = cleaned;
    }
    Q_EMIT changed();
}

void MemoCardTagEditor::removeEditingTag(const QString &tag)
{
    m_editingTags.removeAll(tag);
    if (m_editingTag == tag)
        m_editingTag.reset();
    Q_EMIT changed();
}

void MemoCardTagEditor::setNewTagText(const QString &text)
{
    m_newTagText = text;
}

void MemoCardTagEditor::addTagOrSave()
{
    if (TextKit::trimSpacesAndTabs(m_newTagText).isEmpty())
        saveTags();
    else
        addEditingTag();
}

void MemoCardTagEditor::addEditingTag()
{
    const auto cleaned = TagUtilities::cleanTag(m_newTagText);
    if (!cleaned || m_editingTags.contains(*cleaned))
        return;
    m_editingTags.append(*cleaned);
    m_newTagText.clear();
    Q_EMIT changed();
}

void MemoCardTagEditor::saveTags()
{
    addEditingTag();
    QStringList cleaned;
    for (const QString &tag : std::as_const(m_editingTags))
        if (const auto clean = TagUtilities::cleanTag(tag))
            cleaned.append(*clean);
    QStringList tags = TagUtilities::uniqueTags(cleaned);
    // Tags the user never sees keep their place after the visible ones.
    for (const QString &tag : std::as_const(m_memo.tags))
        if (isReserved(tag) && !tags.contains(tag))
            tags.append(tag);
    // For a memo with a, _x, b and a working list of a, b, c, the saved tags are a, b, c, _x.
    Memo updated = m_memo;
    updated.tags = tags;
    m_newTagText.clear();
    setOpen(false);
    Q_EMIT changed();
    // Called last, on a local copy: the host may call setMemo() from here, and by then the editor
    // is closed and its signals are out.
    if (m_onUpdate)
        m_onUpdate(updated);
}

void MemoCardTagEditor::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged(open);
}
