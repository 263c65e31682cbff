#pragma once

#include "Editor/Markdown/TextRange.h"

#include <QPointer>
#include <QTextEdit>

// An editor's last selection and the text view showing it, shared with its host so that
// toolbar commands and snippets act at the caret; the view reference clears itself when the
// view goes away.
class EditorSelectionStore {
public:
    TextRange selectedRange;
    QPointer<QTextEdit> textView;
};
