#pragma once

#include "Settings/SettingsBlocks.h"

#include <QWidget>

class DSSpinner;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class VoiceTestModel;

// The AI tab's speech panel: App ID, key, voice, speed and the sample with its voice
// test. A thin view over VoiceTestModel.
class VoicePanel : public QWidget {
    Q_OBJECT
public:
    explicit VoicePanel(VoiceTestModel &model, QWidget *parent = nullptr);

    QLineEdit *appIdField() const { return m_appId; }
    QLineEdit *keyField() const { return m_key; }
    QComboBox *voicePicker() const { return m_voice; }
    QSlider *speedSlider() const { return m_speed; }
    QLabel *speedValue() const { return m_speedValue; }
    QPlainTextEdit *sampleEditor() const { return m_sample; }
    QPushButton *testButton() const { return m_test.button; }
    DSSpinner *testProgress() const { return m_test.progress; }
    SettingsBlocks::Label *resultLine() const { return m_test.result; }

    // Shows the stored configuration again.
    void refresh();

private:
    void showTest();

    VoiceTestModel &m_model;
    QLineEdit *m_appId = nullptr;
    QLineEdit *m_key = nullptr;
    QComboBox *m_voice = nullptr;
    QSlider *m_speed = nullptr;
    QLabel *m_speedValue = nullptr;
    QPlainTextEdit *m_sample = nullptr;
    SettingsBlocks::TestRow m_test;
};
