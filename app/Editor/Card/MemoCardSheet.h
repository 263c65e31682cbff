#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

// One sheet of a card: a window-modal dialog shown while one flag of the card's state is
// true. The card opens and closes it as the flag changes; a dialog the user closes by the
// platform's means (Escape, the window's close button) only reports dismissed(), so the
// card resets the flag. Main thread.
class MemoCardSheet : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MemoCardSheet() override;

    // Makes the dialog with `make` (parented to `window`'s window) and opens it
    // window-modal; it shows a moment later, once its drawing buffer is ready. Does nothing
    // while one is open or when `make` gives none.
    void open(QWidget *window, const std::function<QDialog *(QWidget *parent)> &make);
    // Closes and deletes the open dialog without reporting dismissed().
    void close();
    bool isOpen() const { return !m_dialog.isNull(); }
    QDialog *dialog() const { return m_dialog; }

Q_SIGNALS:
    void dismissed();

private:
    QPointer<QDialog> m_dialog;
};
