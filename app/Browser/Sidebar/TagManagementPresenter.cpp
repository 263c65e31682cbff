/*
 * Keeps the dialogs on screen in step with the controller's state. A menu choice goes to the
 * controller; when its targets or delete confirmation change, its signals run syncSheets() or
 * syncDeleteConfirmation(), which open or discard dialogs to match. The dialogs' answers are
 * connected straight to the controller, and a sheet goes away when the controller clears its
 * target and signals again. The dialogs belong to the host's window, so the presenter tracks them
 * through QPointers.
 */
#include "Browser/Sidebar/TagManagementPresenter.h"

#include "Browser/Sidebar/TagChoiceSheet.h"
#include "Browser/Sidebar/TagManagementController.h"
#include "Browser/Sidebar/TagPathSheet.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSFonts.h"

#include <QMenu>
#include <QPushButton>

namespace {

// Disconnecting comes first, so that nothing emitted while closing counts as an answer. Deletion
// is deferred because this can run inside a signal of the same dialog: its answer clears the
// target, which leads back here.
void discard(QDialog *dialog)
{
    if (!dialog)
        return;
    dialog->disconnect();
    dialog->hide();
    dialog->deleteLater();
}

} // namespace

TagManagementPresenter::TagManagementPresenter(TagManagementController &controller, QWidget &host, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_host(host)
{
    // Only changes are followed: a target set before this point shows no sheet until the next
    // signal.
    connect(&m_controller, &TagManagementController::sheetTargetsChanged, this, &TagManagementPresenter::syncSheets);
    connect(&m_controller, &TagManagementController::deleteConfirmationChanged, this,
            &TagManagementPresenter::syncDeleteConfirmation);
}

TagManagementPresenter::~TagManagementPresenter()
{
    // The dialogs are children of the host's window and answer to the controller, so they would
    // outlive the presenter and stay active if not discarded here. The cast gives the list one
    // element type.
    for (QDialog *dialog : {m_colorSheet.data(), m_emojiSheet.data(), m_renameSheet.data(), m_mergeSheet.data(),
                            static_cast<QDialog *>(m_deleteConfirmation.data())})
        discard(dialog);
}

QMenu *TagManagementPresenter::showMenu(const QString &tag, bool showPin, const QPoint &globalPos)
{
    auto *menu = new QMenu(&m_host);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(DS::Fonts::ui(13));
    TagManagementMenu::populate(*menu, m_controller.menuEntries(tag, showPin),
                                [this, tag](TagManagementMenu::Action action) { m_controller.trigger(action, tag); });
    menu->popup(globalPos);
    return menu;
}

// The slot is emptied before its dialog is discarded and filled before the new one opens, so a
// nested call sees the current state.
template <typename Make>
void TagManagementPresenter::sync(QPointer<QDialog> &slot, bool wanted, Make make)
{
    if (!wanted) {
        discard(std::exchange(slot, nullptr));
        return;
    }
    // One signal serves all four targets, so an open sheet must survive a sync caused by another
    // target.
    if (slot)
        return;
    QDialog *dialog = make(m_host.window());
    slot = dialog;
    dialog->open();
}

void TagManagementPresenter::syncSheets()
{
    TagManagementController &controller = m_controller;
    const std::optional<QString> color = controller.colorTarget();
    // The outer lambda runs inside sync(), and only when the target has a value, so it may borrow
    // locals and dereference the optional. The handlers connected within it run later and hold
    // their own copies.
    sync(m_colorSheet, color.has_value(), [&](QWidget *window) {
        TagChoiceSheet *sheet = TagChoiceSheet::colorSheet(*color, controller.storedColor(*color), window);
        connect(sheet, &TagChoiceSheet::selected, &controller, &TagManagementController::answerColorSheet);
        // An empty answer would remove the stored colour, so Escape answers with the colour held
        // when the sheet opened, leaving it as it was.
        connect(sheet, &QDialog::rejected, &controller,
                [&controller, stored = controller.storedColor(*color)] { controller.answerColorSheet(stored); });
        return sheet;
    });
    const std::optional<QString> emoji = controller.emojiTarget();
    sync(m_emojiSheet, emoji.has_value(), [&](QWidget *window) {
        TagChoiceSheet *sheet = TagChoiceSheet::emojiSheet(*emoji, controller.storedEmoji(*emoji), window);
        connect(sheet, &TagChoiceSheet::selected, &controller, &TagManagementController::answerEmojiSheet);
        connect(sheet, &QDialog::rejected, &controller,
                [&controller, stored = controller.storedEmoji(*emoji)] { controller.answerEmojiSheet(stored); });
        return sheet;
    });
    const std::optional<QString> renamed = controller.renameTarget();
    sync(m_renameSheet, renamed.has_value(), [&](QWidget *window) {
        auto *sheet = new TagPathSheet(TagPathSheet::Kind::rename, *renamed, window);
        connect(sheet, &TagPathSheet::answered, &controller, &TagManagementController::answerRenameSheet);
        // Here an empty answer stands for cancelling, so Escape needs no stored value.
        connect(sheet, &QDialog::rejected, &controller, [&controller] { controller.answerRenameSheet(std::nullopt); });
        return sheet;
    });
    const std::optional<QString> merged = controller.mergeTarget();
    sync(m_mergeSheet, merged.has_value(), [&](QWidget *window) {
        auto *sheet = new TagPathSheet(TagPathSheet::Kind::merge, *merged, window);
        connect(sheet, &TagPathSheet::answered, &controller, &TagManagementController::answerMergeSheet);
        connect(sheet, &QDialog::rejected, &controller, [&controller] { controller.answerMergeSheet(std::nullopt); });
        return sheet;
    });
}

void TagManagementPresenter::syncDeleteConfirmation()
{
    const std::optional<TagManagementController::DeleteConfirmation> asked = m_controller.deleteConfirmation();
    if (!asked) {
        discard(std::exchange(m_deleteConfirmation, nullptr));
        return;
    }
    // Unlike the sheets, an open box is replaced, since its texts and handler are bound to one tag
    // and count.
    discard(m_deleteConfirmation);
    auto *box = new DSAlert(asked->title(), asked->message(), m_host.window());
    // Asked once the tag's memos are counted, on another thread.
    box->setOpensByItself(true);
    box->setWindowModality(Qt::WindowModal);
    QAbstractButton *tagOnly = box->addChoice(asked->deleteTagOnlyText(), QMessageBox::DestructiveRole);
    QAbstractButton *withMemos = box->addChoice(asked->deleteWithMemosText(), QMessageBox::DestructiveRole);
    QAbstractButton *cancel = box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape choice, so deleting takes a deliberate pick of
    // another button.
    box->setDefaultChoice(cancel);
    box->setEscapeButton(cancel);
    m_deleteConfirmation = box;
    const QString tag = asked->tag;
    connect(box, &QMessageBox::buttonClicked, &m_controller,
            [controller = &m_controller, tagOnly, withMemos, tag](QAbstractButton *button) {
                // Answering comes before the deletion starts, and for cancel it is the only step.
                // The buttons are merely compared by address, and the tag is a copy, so neither
                // depends on the confirmation still being held.
                controller->answerDeleteConfirmation();
                if (button == tagOnly)
                    controller->deleteTag(tag);
                else if (button == withMemos)
                    controller->deleteTagWithMemos(tag);
            });
    box->open();
}
