#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QMenu;
class QWidget;
class TagManagementController;

// Shows what the tag controller asks for over the sidebar's window: the actions menu of a
// tag, the colour, emoji, rename and merge sheets while their targets are set (each a
// window-modal dialog), and the delete confirmation as a message box. Answers go back to
// the controller; a sheet closed by Escape answers as its cancelling button would.
class TagManagementPresenter : public QObject {
    Q_OBJECT
public:
    // `host` parents the menus and dialogs (through its window); both outlive the presenter.
    TagManagementPresenter(TagManagementController &controller, QWidget &host, QObject *parent = nullptr);
    ~TagManagementPresenter() override;

    // Opens the tag's menu at `globalPos` (not modal) and returns it; it deletes itself
    // once closed.
    QMenu *showMenu(const QString &tag, bool showPin, const QPoint &globalPos);

    QDialog *colorSheet() const { return m_colorSheet; }
    QDialog *emojiSheet() const { return m_emojiSheet; }
    QDialog *renameSheet() const { return m_renameSheet; }
    QDialog *mergeSheet() const { return m_mergeSheet; }
    QMessageBox *deleteConfirmation() const { return m_deleteConfirmation; }

private:
    void syncSheets();
    void syncDeleteConfirmation();
    // Opens `make`'s dialog into `slot` while `wanted`, closes it otherwise.
    template <typename Make>
    void sync(QPointer<QDialog> &slot, bool wanted, Make make);

    TagManagementController &m_controller;
    QWidget &m_host;
    QPointer<QDialog> m_colorSheet;
    QPointer<QDialog> m_emojiSheet;
    QPointer<QDialog> m_renameSheet;
    QPointer<QDialog> m_mergeSheet;
    QPointer<QMessageBox> m_deleteConfirmation;
};
