#pragma once

#include "Core/Models/Memo.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The tags of a card's tag row and its inline editor: the visible tags (those not
// starting with "_"), a working list the user adds to, renames and removes from, and the
// save that writes it back with the memo's "_" tags after it. Nothing is written before
// the save. Main thread.
class MemoCardTagEditor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The memo's tags without those starting with "_", in stored order.
    static QStringList visibleTags(const QStringList &tags);
    // Whether a card shows its tag row at all.
    static bool isRowShown(bool hasVisibleTag, bool editorOpen, int count);

    // The memo shown and the host's callbacks; an empty onTagClick makes a chip click open
    // the editor. Keeps the editor's state.
    void setMemo(const Memo &memo, std::function<void(const QString &tag)> onTagClick,
                 std::function<void(const Memo &memo)> onUpdate);
    // Back to a closed editor with nothing typed, for another memo.
    void reset();

    bool isOpen() const { return m_open; }
    const QStringList &editingTags() const { return m_editingTags; }
    const QString &newTagText() const { return m_newTagText; }
    // The entry being renamed; at most one.
    const std::optional<QString> &editingTag() const { return m_editingTag; }
    const QString &editingTagText() const { return m_editingTagText; }
    // True once after a chip click opened the editor: the add field takes the focus.
    bool takeFocusRequest();

    // A chip of the closed row: the host's onTagClick, or the editor opened with that chip
    // in rename mode.
    void clickChip(const QString &tag);
    // The pencil of an entry; an open rename elsewhere is dropped without committing.
    void beginRename(const QString &tag);
    void setEditingTagText(const QString &text);
    // Return in the rename field: the entry takes the cleaned text unless that is empty,
    // the same or already listed; the field closes in every case.
    void commitRename(const QString &from, const QString &to);
    // A cross: every equal entry goes, and a rename of it closes.
    void removeEditingTag(const QString &tag);
    void setNewTagText(const QString &text);
    // Return in the add field: saves when it is blank, else adds its text.
    void addTagOrSave();
    // Adds the cleaned add-field text; a text that cleans to nothing or is listed stays.
    void addEditingTag();
    // Hands the working list (with a pending typed tag, cleaned, de-duplicated, then the
    // memo's "_" tags) to onUpdate, also when unchanged, and closes the editor.
    void saveTags();

Q_SIGNALS:
    void changed();
    void openChanged(bool open);

private:
    void setOpen(bool open);

    Memo m_memo;
    std::function<void(const QString &tag)> m_onTagClick;
    std::function<void(const Memo &memo)> m_onUpdate;
    bool m_open = false;
    QStringList m_editingTags;
    QString m_newTagText;
    std::optional<QString> m_editingTag;
    QString m_editingTagText;
    bool m_focusRequested = false;
};
