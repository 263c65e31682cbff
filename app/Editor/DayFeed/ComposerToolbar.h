#pragma once

#include "Editor/DayFeed/ComposerAIPopover.h"
#include "Editor/DayFeed/ComposerFontSizePopover.h"
#include "Editor/DayFeed/MarkdownCheatsheetButton.h"

#include <QPointer>
#include <QWidget>

class ComposerModel;
class ComposerSaveStatusView;
class ComposerSendButton;
class DSButton;
class DSSpinner;
class QAbstractButton;
class QLabel;
class RecordingToolbarLabel;

// The composer's row of controls: undo, redo, bold, font size, the Markdown cheatsheet,
// attach, record, video diary, AI, then at the right the focus-writing switch, the
// character count, the save status and send. Shows the model's state; what acts on the
// editor is handed to the composer view as signals. Its least width holds every control,
// the count and the save status at the widest each can be, whether shown now or not: they
// always show whole, and nothing that comes or goes makes the window grow.
class ComposerToolbar : public QWidget {
    Q_OBJECT
public:
    // `bodyFontSize` gives the value the font-size slider starts from.
    ComposerToolbar(ComposerModel &model, std::function<qreal()> bodyFontSize, QWidget *parent = nullptr);

    void setCursorInBold(bool inside);
    // Follows the model; called on its every change.
    void refresh();

    QSize minimumSizeHint() const override;

    DSButton *undoButton() const { return m_undo; }
    DSButton *redoButton() const { return m_redo; }
    DSButton *boldButton() const { return m_bold; }
    DSButton *fontSizeButton() const { return m_fontSize; }
    QAbstractButton *cheatsheetButton() const { return m_cheatsheet; }
    DSButton *attachButton() const { return m_attach; }
    // Null without a recording controller.
    RecordingToolbarLabel *recordButton() const { return m_record; }
    DSButton *videoDiaryButton() const { return m_videoDiary; }
    DSButton *aiButton() const { return m_ai; }
    DSButton *focusButton() const { return m_focus; }
    QLabel *charCountLabel() const { return m_charCount; }
    ComposerSaveStatusView *saveStatus() const { return m_saveStatus; }
    ComposerSendButton *sendButton() const { return m_send; }

    ComposerFontSizePopover *fontSizePopover() const { return m_fontSizePopover; }
    ComposerPopover *cheatsheetPopover() const;
    ComposerAIPopover *aiPopover() const { return m_aiPopover; }
    bool isCheatsheetShown() const;

Q_SIGNALS:
    void undoRequested();
    void redoRequested();
    void boldRequested();
    void fontSizeRequested(int points);
    void snippetRequested(const QString &snippet);
    void attachRequested();
    void videoDiaryRequested();
    void focusWritingToggleRequested();

private:
    DSButton *toolbarButton(const QString &symbol, const QString &help);
    // The least width the row's layout gives `control`.
    int leastWidthOf(QWidget *control) const;
    void openFontSizePopover();
    void openAIPopover();

    ComposerModel &m_model;
    std::function<qreal()> m_bodyFontSize;
    bool m_cursorInBold = false;

    DSButton *m_undo;
    DSButton *m_redo;
    DSButton *m_bold;
    DSButton *m_fontSize;
    MarkdownCheatsheetButton *m_cheatsheet;
    DSButton *m_attach;
    RecordingToolbarLabel *m_record = nullptr;
    DSButton *m_videoDiary;
    DSButton *m_ai;
    DSSpinner *m_aiSpinner;
    DSButton *m_focus;
    QLabel *m_charCount;
    ComposerSaveStatusView *m_saveStatus;
    ComposerSendButton *m_send;
    // The widest the count and the save status can be.
    int m_widestCount = 0;
    int m_widestSaveStatus = 0;

    QPointer<ComposerFontSizePopover> m_fontSizePopover;
    QPointer<ComposerAIPopover> m_aiPopover;
};
