/*
 * Filters key presses for the whole application and swallows a paste into a writable line field
 * when the clipboard it would read has no text.
 */
#include "DesignSystem/DSEmptyPaste.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

DSEmptyPaste::DSEmptyPaste(QApplication &application) : QObject(&application)
{
    application.installEventFilter(this);
}

bool DSEmptyPaste::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *field = qobject_cast<QLineEdit *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!field || field->isReadOnly() || !key->matches(QKeySequence::Paste))
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Ctrl+Shift+Insert pastes X11's selection, as the field itself tells them apart.
    const bool selection = key->key() == Qt::Key_Insert
        && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && clipboard->supportsSelection();
    // True stops the key before the field sees it; with text to paste, false lets the field handle
    // the key as usual.
    return clipboard->text(selection ? QClipboard::Selection : QClipboard::Clipboard).isEmpty();
}
