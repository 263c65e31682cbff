#pragma once

#include <QWidget>

class AttachmentCardView;
class FocusMemoEditorModel;
class QGridLayout;
class QMenu;

// The focus editor's non-audio attachments as regular attachment cards in adaptive columns
// (each 96 to 220 points wide, 8 apart). A click opens an image in the viewer and any other
// file with its application; the cross and the menu's "从笔记移除" take it out of the memo.
class FocusAttachmentGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 96;
    static constexpr int maximumColumnWidth = 220;
    static constexpr int spacing = 8;

    explicit FocusAttachmentGrid(FocusMemoEditorModel &model, QWidget *parent = nullptr);

    // Rebuilds the cards from the model's non-audio attachments.
    void refresh();
    QList<AttachmentCardView *> cards() const { return m_cards; }
    int columnCount() const { return m_columns; }
    // The menu of one card, as its context menu shows it.
    QMenu *menuFor(AttachmentCardView *card);

    // How many columns fit a width.
    static int columnsFor(int width);

Q_SIGNALS:
    void openRequested(const QString &name);
    void revealRequested(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void open(const QString &name);
    void place();

    FocusMemoEditorModel &m_model;
    QStringList m_names;
    QList<AttachmentCardView *> m_cards;
    int m_columns = 0;
    QGridLayout *m_layout;
};
