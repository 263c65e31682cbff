/*
 * Puts pasted or dropped text in place of the selection; an offer with no text leaves the
 * selection alone.
 */
#include "DesignSystem/DSPlainTextEdit.h"

#include <QMimeData>
#include <QTextCursor>

DSPlainTextEdit::DSPlainTextEdit(const QString &text, QWidget *parent) : QPlainTextEdit(text, parent) {}

void DSPlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    const QString text = source->text();
    if (text.isEmpty())
        return;
    textCursor().insertText(text);
    ensureCursorVisible();
}
