#pragma once

#include "AI/Records/AIConfig.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// What a card hands the AI rewrite chat: the body without its kept comment and the ways
// back. The chat never changes the memo; the card does on apply.
struct RewriteChatRequest {
    QString originalText;
    AIConfig aiConfig;
    // The rewritten text the user chose.
    std::function<void(const QString &newText)> onApply;
    std::function<void()> onCancel;
};

// Makes the rewrite chat for one request as a dialog, not yet shown; the card opens it
// window-modal and closes it again. The application provides it; without one a card
// offers no rewrite.
using RewriteChatPresenterFactory = std::function<QDialog *(const RewriteChatRequest &request, QWidget *parent)>;
