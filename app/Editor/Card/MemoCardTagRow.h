#pragma once

#include "Editor/Card/MemoCardCallbacks.h"
#include "Editor/Card/MemoCardTagEditor.h"

#include <QColor>
#include <QMap>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

class MemoCardLabelButton;
class QAbstractButton;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class SidewaysScrollArea;

// The last row of a card: the visible tags as chips, then the count area ("N 字", or
// "第 N 篇" when the card shows its series number), and below them, while the inline
// editor is open, the add field and its key hint. The row draws what it is given; the
// editor's state lives in its MemoCardTagEditor.
class MemoCardTagRow : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QStringList visibleTags;
        int count = 0;
        std::optional<int> seriesNumber;
        bool showsSeriesNumber = false;
        // The count area is faded out while it switches.
        bool countFaded = false;
        QMap<QString, QString> tagColors;
        double tagFontSize = 12;

        bool operator==(const Content &other) const = default;
    };

    explicit MemoCardTagRow(QWidget *parent = nullptr);

    // Whether a card shows this row at all.
    static bool isShown(bool hasVisibleTag, bool editorOpen, int count)
    {
        return MemoCardTagEditor::isRowShown(hasVisibleTag, editorOpen, count);
    }

    void setContent(const Content &content);
    // The memo the editor starts from and saves into, with the host's onTagClick and
    // onUpdate; the editor's state stays (reset it through editor() for another memo).
    void setMemo(const Memo &memo, const MemoCardCallbacks &callbacks);
    const Content &content() const { return m_content; }
    MemoCardTagEditor &editor() { return m_editor; }

    // The count area's text and tooltip as drawn.
    QString countText() const;

    // The chips' and the count's fonts at the configured tag size.
    static qreal chipFontSize(qreal tagFontSize);
    static QFont countFont(qreal tagFontSize);
    QString countToolTip() const;

    // Parts tests and screenshots reach.
    QAbstractButton *countButton() const;
    QLineEdit *addField()
    {
        ensureEditorRow();
        return m_addField;
    }
    QWidget *editorRow()
    {
        ensureEditorRow();
        return m_editorRow;
    }
    QLineEdit *renameField() const { return m_renameField; }

Q_SIGNALS:
    // A click on the count area of a card with a series number.
    void countClicked();
    void editorOpenChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildChips();
    void updateCount();
    QColor countColor() const;
    void updateEditorRow();
    void restyleAddBox();
    void ensureEditorRow();
    // The colour of the tag's chip in the theme in force.
    std::function<QColor()> tagColor(const QString &tag) const;
    QWidget *editableChip(const QString &tag, const std::function<QColor()> &color);
    QWidget *renameChip(const QString &tag, const std::function<QColor()> &color);

    Content m_content;
    MemoCardTagEditor m_editor;
    SidewaysScrollArea *m_scroll;
    QWidget *m_chips;
    QHBoxLayout *m_chipsLayout;
    MemoCardLabelButton *m_count;
    // The count area's opacity, faded while it switches.
    qreal m_countOpacity = 1.0;
    QVariantAnimation m_countFade;
    QVBoxLayout *m_column;
    // The editor row and its parts, made on first use.
    QWidget *m_editorRow = nullptr;
    QWidget *m_addBox = nullptr;
    QLineEdit *m_addField = nullptr;
    QLineEdit *m_renameField = nullptr;
    // The tag whose rename field is on screen.
    std::optional<QString> m_renameShownFor;
};
