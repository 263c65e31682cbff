#pragma once

#include "DesignSystem/DSAnimation.h"

#include <QList>
#include <QWidget>

class BeautifyChatModel;
class BeautifyPresetButton;
class DSButton;
class DSMotion;
class QScrollArea;
class QVBoxLayout;

// The rewrite chat's "快捷清单": the visible presets as rows that send their instruction,
// and "展开更多"/"收起" to show all or the first three. Rows are disabled while a turn runs;
// when the panel is too short for all of them they scroll. Showing more or fewer moves the
// list's height while the rows that come or go fade; rows that stay never move.
class BeautifyPresetList : public QWidget {
    Q_OBJECT
public:
    explicit BeautifyPresetList(BeautifyChatModel &model, QWidget *parent = nullptr);

    DSButton *expandButton() const { return m_expand; }
    // The rows shown (not those fading out).
    const QList<BeautifyPresetButton *> &rows() const { return m_rows; }
    QScrollArea *rowArea() const { return m_rowArea; }
    bool isMoving() const;

    // 0.16 s, ease-in-out.
    static const DS::Animation &expandAnimation();

private:
    void rebuildRows();
    void refreshEnabled();
    int rowsHeight(qsizetype rows) const;
    void heightSettled();

    BeautifyChatModel &m_model;
    DSButton *m_expand = nullptr;
    QScrollArea *m_rowArea = nullptr;
    QVBoxLayout *m_rowColumn = nullptr;
    QList<BeautifyPresetButton *> m_rows;
    // Rows fading out, in list order after the shown ones.
    QList<BeautifyPresetButton *> m_leaving;
    DSMotion *m_height = nullptr;
};
