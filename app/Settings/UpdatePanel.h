#pragma once

#include <QWidget>

class DSButton;
class QLabel;
class UpdateService;

// The "软件更新" panel body: the running version, and either the newer package with its
// install button or the check button with the status line. A thin view over the
// application's update service; it keeps no state of its own.
class UpdatePanel : public QWidget {
    Q_OBJECT
public:
    UpdatePanel(UpdateService &updates, QString versionLabel, QWidget *parent = nullptr);

    QLabel *packageLine() const { return m_packageLine; }
    QLabel *notes() const { return m_notes; }
    DSButton *installButton() const { return m_install; }
    DSButton *checkButton() const { return m_check; }
    QLabel *statusLine() const { return m_status; }
    QLabel *errorLine() const { return m_error; }
    QWidget *progressLine() const { return m_progress; }

    void refresh();

private:
    UpdateService &m_updates;
    QWidget *m_packageBox;
    QLabel *m_packageLine;
    QLabel *m_notes;
    QWidget *m_installRow;
    DSButton *m_install;
    QWidget *m_spinner;
    QLabel *m_progressText;
    QWidget *m_progress;
    QWidget *m_checkRow;
    DSButton *m_check;
    QLabel *m_status;
    QLabel *m_error;
};
