#pragma once

#include "Editor/ViewModel/DayViewModel.h"

#include <QWidget>

class DSSpinner;
class QLabel;

// The toolbar item that mirrors the last memo write: a spinner with "保存中", a check mark
// with "已保存 HH:mm", or "保存失败" with the whole reason as its tooltip; nothing when idle.
class ComposerSaveStatusView : public QWidget {
    Q_OBJECT
public:
    explicit ComposerSaveStatusView(QWidget *parent = nullptr);

    void setState(const DayViewModel::SaveState &state);
    QString text() const;
    // Whether the state has anything to show (the toolbar shows it only where there is room).
    bool hasStatus() const { return m_hasStatus; }

private:
    DSSpinner *m_spinner;
    QLabel *m_symbol;
    QLabel *m_text;
    bool m_hasStatus = false;
};
