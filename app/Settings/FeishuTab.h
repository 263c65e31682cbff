#pragma once

#include "Settings/FeishuSettingsModel.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsSheet.h"

#include <QScrollArea>

class DSSpinner;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The Feishu tab: reception with the credentials test, the live status, the sidebar's log
// entry and the setup steps. A thin view over FeishuSettingsModel; each showing registers
// the model's status observer anew.
class FeishuTab : public QScrollArea {
    Q_OBJECT
public:
    FeishuTab(FeishuSettingsModel &model, QWidget *parent = nullptr);
    // The sheet's page over the application's bridge; `savePending` runs a pending save now.
    static SettingsSheet::PageFactory sheetPage(FeishuSettingsModel::Bridge bridge, std::function<void()> savePending);

    QCheckBox *enabledSwitch() const { return m_enabled; }
    QLineEdit *appIdField() const { return m_appId; }
    QLineEdit *secretField() const { return m_secret; }
    QLineEdit *openIdField() const { return m_openId; }
    QPushButton *testButton() const { return m_test.button; }
    DSSpinner *testProgress() const { return m_test.progress; }
    SettingsBlocks::Label *resultLine() const { return m_test.result; }
    SettingsBlocks::Label *statusLine() const { return m_status; }
    QCheckBox *logEntrySwitch() const { return m_logEntry; }

    // Shows the stored configuration again.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *receptionPanel();
    QWidget *statusPanel();
    QWidget *logPanel();
    QWidget *instructionsPanel();
    void showTest();
    void showStatus();

    FeishuSettingsModel &m_model;
    QCheckBox *m_enabled = nullptr;
    QLineEdit *m_appId = nullptr;
    QLineEdit *m_secret = nullptr;
    QLineEdit *m_openId = nullptr;
    SettingsBlocks::TestRow m_test;
    QWidget *m_dot = nullptr;
    SettingsBlocks::Label *m_status = nullptr;
    QCheckBox *m_logEntry = nullptr;
};
