#pragma once

#include <QList>
#include <QWidget>

class BeautifyChatModel;
class BeautifyPresetButton;
class DSButton;
class QScrollArea;
class QVBoxLayout;

// The rewrite chat's "快捷清单": the visible presets as rows that send their instruction,
// and "展开更多"/"收起" to show all or the first three. Rows are disabled while a turn runs;
// when the panel is too short for all of them they scroll.
class BeautifyPresetList : public QWidget {
    Q_OBJECT
public:
    explicit BeautifyPresetList(BeautifyChatModel &model, QWidget *parent = nullptr);

    DSButton *expandButton() const { return m_expand; }
    const QList<BeautifyPresetButton *> &rows() const { return m_rows; }
    QScrollArea *rowArea() const { return m_rowArea; }

private:
    void rebuildRows();
    void refreshEnabled();

    BeautifyChatModel &m_model;
    DSButton *m_expand = nullptr;
    QScrollArea *m_rowArea = nullptr;
    QVBoxLayout *m_rowColumn = nullptr;
    QList<BeautifyPresetButton *> m_rows;
};
