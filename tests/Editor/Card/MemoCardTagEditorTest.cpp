/*
 * Drives MemoCardTagEditor without a widget: the tests set typed text, click chips and commit,
 * then read back the working tag list, the field texts and the saved memos. Opening the editor
 * fills editingTags with the visible tags, and edits change that list while the memo stays as it
 * was. Saving, by saveTags or by addTagOrSave on a blank field, hands an updated memo to the
 * callback, which appends it to saved. Underscore tags stay out of the working list and return at
 * its end on saving.
 */
#include "Editor/Card/MemoCardTagEditor.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(u(text));
    return result;
}

class MemoCardTagEditorTest : public ::testing::Test {
protected:
    // The editor on a memo with `tags`, opened by a click on its first visible tag.
    void openOn(const QStringList &tags)
    {
        memo.tags = tags;
        memo.body = u("正文");
        memo.updatedAt = u("2026-05-26T14:03:00+08:00");
        editor.setMemo(memo, nullptr, [this](const Memo &updated) { saved.append(updated); });
        const QStringList visible = MemoCardTagEditor::visibleTags(tags);
        // value(0) does not assert on an empty list as [0] would. The tests here pass at least one
        // visible tag, so there is a real chip to click.
        editor.clickChip(visible.value(0));
        // Out of rename mode, as after Return in the field.
        editor.commitRename(visible.value(0), visible.value(0));
    }

    void add(const char *typed)
    {
        editor.setNewTagText(u(typed));
        editor.addTagOrSave();
    }

    Memo memo;
    MemoCardTagEditor editor;
    QList<Memo> saved;
};

TEST_F(MemoCardTagEditorTest, SavingMovesUnderscoreTagsLastAndChangesNothingElse)
{
    openOn(list({"_flomo_import", "工作/周报", "读书"}));
    EXPECT_EQ(MemoCardTagEditor::visibleTags(memo.tags), list({"工作/周报", "读书"}));
    EXPECT_EQ(editor.editingTags(), list({"工作/周报", "读书"}));
    add("   ");
    ASSERT_EQ(saved.size(), 1) << "Return on a blank add field saves";
    EXPECT_EQ(saved[0].tags, list({"工作/周报", "读书", "_flomo_import"}));
    // Only the tags are replaced in this copy, so comparing whole memos shows that saving touched
    // nothing else that the comparison covers.
    Memo expected = memo;
    expected.tags = saved[0].tags;
    EXPECT_EQ(saved[0], expected);
    EXPECT_EQ(saved[0].updatedAt, memo.updatedAt);
    EXPECT_FALSE(editor.isOpen());
}

TEST_F(MemoCardTagEditorTest, AddFieldTakesCleanNewTagsAndKeepsTheRest)
{
    struct Case {
        const char *typed;
        QStringList expectedTags;
        const char *expectedFieldText;
    };
    // Accepted text is added in cleaned form and the field empties: "#读书，" loses its hash and its
    // comma, and the wide slash in "生活／日常" becomes a plain one. Refused text stays exactly as
    // typed: an empty part between or before slashes, a lone hash, or a tag already in the list
    // once trimmed.
    const Case cases[] = {
        {"#读书，", list({"工作", "读书"}), ""},
        {"a//b", list({"工作"}), "a//b"},
        {"#", list({"工作"}), "#"},
        {"/前缀", list({"工作"}), "/前缀"},
        {" 工作 ", list({"工作"}), " 工作 "},
        {"生活／日常", list({"工作", "生活/日常"}), ""},
    };
    for (const Case &c : cases) {
        saved.clear();
        openOn(list({"工作"}));
        add(c.typed);
        EXPECT_EQ(editor.editingTags(), c.expectedTags) << c.typed;
        EXPECT_EQ(editor.newTagText(), u(c.expectedFieldText)) << c.typed;
        EXPECT_TRUE(editor.isOpen()) << c.typed;
        // Refused text must not be treated like a blank field, which would save and close the
        // editor.
        EXPECT_TRUE(saved.isEmpty()) << c.typed;
    }
}

TEST_F(MemoCardTagEditorTest, RenamesOnlyToANewCleanTag)
{
    struct Case {
        const char *typed;
        QStringList expected;
    };
    // Only the last case changes the list, and 阅读 takes the place 读书 had. The others clean to the
    // same tag, repeat another tag, are empty or have an empty part, so the old tag stays.
    const Case cases[] = {
        {"  #读书  ", list({"读书", "工作"})},
        {"工作", list({"读书", "工作"})},
        {"", list({"读书", "工作"})},
        {"a//b", list({"读书", "工作"})},
        {"#阅读", list({"阅读", "工作"})},
    };
    for (const Case &c : cases) {
        openOn(list({"读书", "工作"}));
        // openOn has left rename mode, so the rename is begun again here.
        editor.beginRename(u("读书"));
        editor.setEditingTagText(u(c.typed));
        editor.commitRename(u("读书"), editor.editingTagText());
        EXPECT_EQ(editor.editingTags(), c.expected) << c.typed;
        EXPECT_FALSE(editor.editingTag()) << "the field closes in every case";
    }
}

TEST_F(MemoCardTagEditorTest, ACrossRemovesEveryEqualEntryAndItsRename)
{
    openOn(list({"读书", "工作"}));
    // The add field holds the same text as the removed tag, and that must not keep the tag in the
    // list.
    editor.setNewTagText(u("读书"));
    editor.beginRename(u("读书"));
    editor.removeEditingTag(u("读书"));
    EXPECT_EQ(editor.editingTags(), list({"工作"}));
    EXPECT_FALSE(editor.editingTag());
}

TEST_F(MemoCardTagEditorTest, SavingTakesAPendingTypedTagAndAnOpenRenameUnderItsOldText)
{
    openOn(list({"读书"}));
    editor.beginRename(u("读书"));
    editor.setEditingTagText(u("阅读"));
    editor.setNewTagText(u("新标签"));
    // No commit comes before the save. The text pending in the add field is taken, while the
    // uncommitted rename to 阅读 is dropped and 读书 is saved.
    editor.saveTags();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].tags, list({"读书", "新标签"}));
    EXPECT_TRUE(editor.newTagText().isEmpty());
}

TEST_F(MemoCardTagEditorTest, AChipClickOpensTheEditorInRenameModeWithTheAddFieldFocused)
{
    memo.tags = list({"读书", "_hidden", "工作"});
    QSignalSpy opened(&editor, &MemoCardTagEditor::openChanged);
    editor.setMemo(memo, nullptr, [](const Memo &) {});
    editor.clickChip(u("工作"));
    EXPECT_TRUE(editor.isOpen());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(editor.editingTag(), u("工作"));
    EXPECT_EQ(editor.editingTagText(), u("工作"));
    EXPECT_EQ(editor.editingTags(), list({"读书", "工作"}));
    // The request is used up by the first take, so the focus is moved once for one click.
    EXPECT_TRUE(editor.takeFocusRequest());
    EXPECT_FALSE(editor.takeFocusRequest());
}

TEST_F(MemoCardTagEditorTest, AHostWithTagClicksNeverOpensTheEditor)
{
    memo.tags = list({"读书"});
    QStringList clicked;
    // The second argument handles tag clicks. With nullptr there, as in openOn, the same click
    // opens the editor.
    editor.setMemo(memo, [&](const QString &tag) { clicked.append(tag); }, [](const Memo &) {});
    editor.clickChip(u("读书"));
    EXPECT_EQ(clicked, list({"读书"}));
    EXPECT_FALSE(editor.isOpen());
    EXPECT_TRUE(editor.editingTags().isEmpty());
}

TEST(MemoCardTagRowRule, ShownWithAVisibleTagAnOpenEditorOrACount)
{
    // Any one of the three conditions is enough, so each is tried alone after the case where none
    // holds.
    EXPECT_FALSE(MemoCardTagEditor::isRowShown(false, false, 0));
    EXPECT_TRUE(MemoCardTagEditor::isRowShown(true, false, 0));
    EXPECT_TRUE(MemoCardTagEditor::isRowShown(false, true, 0));
    EXPECT_TRUE(MemoCardTagEditor::isRowShown(false, false, 1));
}

} // namespace
