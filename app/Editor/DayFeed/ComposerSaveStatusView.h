#pragma once

#include "Editor/DayFeed/SaveStatusText.h"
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
    // The widest it is in any state, a save at any time of day: the toolbar keeps that room.
    static int widestWidth();

private:
    // Its mark and text for `status`, shown or not.
    void takeStatus(const SaveStatusText &status);

    DSSpinner *m_spinner;
    QLabel *m_symbol;
    QLabel *m_text;
    SaveStatusText m_status;
};
