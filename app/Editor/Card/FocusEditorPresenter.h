#pragma once

#include "AI/Records/AIConfig.h"
#include "Core/Models/DisplayConfig.h"
#include "Core/Models/Memo.h"

#include <QDate>
#include <QFuture>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class AttachmentManager;
class QDialog;
class QWidget;

// What a card hands the focus editor: a copy of its memo with what the editor needs to
// show it, and the three ways back. The editor derives its own starting state from the
// memo and never writes the memo itself.
struct FocusEditorRequest {
    Memo memo;
    QDate date;
    const AttachmentManager *attachmentManager = nullptr;
    QMap<QString, QString> tagColors;
    std::optional<AIConfig> aiConfig;
    DisplayConfig displayConfig;
    // Saves the edited memo against the copy the edit started from (the memo, or the
    // starting copy of a restored draft); the future fails when the save did not happen,
    // and the editor then stays open with the failure's text.
    std::function<QFuture<void>(const Memo &memo, const Memo &baseline)> onSave;
    // The editor is done (cancelled, or saved successfully).
    std::function<void()> onCancel;
    // Hands the memo to the composer; true when the composer took it.
    std::function<bool(const Memo &memo)> onContinueInInput;
};

// Makes the focus editor for one request as a dialog, not yet shown; the card opens it
// window-modal and closes it again. The application provides it; without one a card
// offers no editing.
using FocusEditorPresenterFactory = std::function<QDialog *(const FocusEditorRequest &request, QWidget *parent)>;
