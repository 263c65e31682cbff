#pragma once

#include "Settings/SettingsBlocks.h"

#include <QScrollArea>

class AiSettingsModel;
class DSSpinner;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The AI tab: the feature switches, then the provider, model, key and endpoint with the
// connection test and the answer to uploading recordings for transcription. A thin view over AiSettingsModel; `extraPanel` (the speech panel) is
// added below when given.
class AiTab : public QScrollArea {
    Q_OBJECT
public:
    AiTab(AiSettingsModel &model, QWidget *extraPanel = nullptr, QWidget *parent = nullptr);
    // The sheet's page: a tab over its own model of the sheet holding `parent`.
    static AiTab *sheetPage(QWidget *parent);

    QCheckBox *writingAssistantSwitch() const { return m_writing; }
    QCheckBox *beautifySwitch() const { return m_beautify; }
    QToolButton *providerButton() const { return m_provider; }
    QMenu *providerMenu() const { return m_providerMenu; }
    QLineEdit *modelField() const { return m_modelName; }
    QLineEdit *keyField() const { return m_key; }
    QLineEdit *baseUrlField() const { return m_baseUrl; }
    QPushButton *testButton() const { return m_test.button; }
    DSSpinner *testProgress() const { return m_test.progress; }
    SettingsBlocks::Label *resultLine() const { return m_test.result; }
    // "录音上传": the kept answer to uploading recordings for transcription, shown while the
    // settings name a service recordings would go to.
    QWidget *uploadRow() const { return m_uploadRow; }
    QComboBox *uploadPicker() const { return m_upload; }
    QLabel *uploadNote() const { return m_uploadNote; }

    // Shows the stored configuration again.
    void refresh();

private:
    QWidget *featuresPanel();
    QWidget *modelPanel();
    void showTest();
    void showUploadConsent();
    void fillProviderMenu();
    void addUploadRow(SettingsBlocks::Panel *panel);

    AiSettingsModel &m_model;
    QCheckBox *m_writing = nullptr;
    QCheckBox *m_beautify = nullptr;
    QToolButton *m_provider = nullptr;
    QMenu *m_providerMenu = nullptr;
    QLineEdit *m_modelName = nullptr;
    QLineEdit *m_key = nullptr;
    QLineEdit *m_baseUrl = nullptr;
    SettingsBlocks::TestRow m_test;
    QWidget *m_uploadRow = nullptr;
    QComboBox *m_upload = nullptr;
    QLabel *m_uploadNote = nullptr;
};
