/*
 * Edits the speech settings held by a VoiceTestModel and shows the result of a test reading. Each
 * edit goes straight from its control to the model; refresh() carries the configuration back on
 * configChanged, and showTest() updates the test row on testChanged. The sample text is read from
 * the model once, at construction, and from then on only goes to it. The model is held by
 * reference and must outlive the panel.
 */
#include "Settings/VoicePanel.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainTextEdit.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/VoiceTestModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The sample's field: the rounded field look drawn behind the frameless editor, which is
// inset 6 left and right and 5 top and bottom.
class VoicePanelSampleField : public QWidget {
public:
    // Adding the editor to the layout makes this field its parent, so an editor created without
    // one is owned from here on. The frame, the viewport fill and the document margin are removed
    // so that the painted background shows through and the layout margins alone set the inset.
    VoicePanelSampleField(QPlainTextEdit *editor, QWidget *parent) : QWidget(parent)
    {
        editor->setFrameShape(QFrame::NoFrame);
        editor->viewport()->setAutoFillBackground(false);
        editor->document()->setDocumentMargin(0);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 5, 6, 5);
        layout->addWidget(editor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SettingsBlocks::paintFieldBackground(painter, rect());
    }
};

} // namespace

VoicePanel::VoicePanel(VoiceTestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    SettingsBlocks::Panel *panel =
        SettingsBlocks::panel(QStringLiteral("语音合成（豆包 TTS）"), QStringLiteral("waveform"), this);
    outer->addWidget(panel);

    m_appId = new QLineEdit(panel);
    m_appId->setPlaceholderText(QStringLiteral("豆包控制台获取，留空时由服务端按 API Key 归属处理"));
    m_key = new QLineEdit(panel);
    m_key->setPlaceholderText(QStringLiteral("语音合成 API Key"));
    m_key->setEchoMode(QLineEdit::Password);
    for (QLineEdit *field : {m_appId, m_key}) {
        field->setFont(DS::Fonts::ui(13));
        field->setMinimumWidth(340);
    }
    m_voice = new QComboBox(panel);
    m_voice->setFont(DS::Fonts::ui(13));
    // The list shows the name and carries the id as item data; the id is what the model stores.
    for (const TTSConfig::Voice &voice : TTSConfig::availableVoices())
        m_voice->addItem(voice.name, voice.id);

    auto *speedRow = new QWidget(panel);
    auto *speedLayout = new QHBoxLayout(speedRow);
    speedLayout->setContentsMargins(0, 0, 0, 0);
    m_speed = new QSlider(Qt::Horizontal, speedRow);
    // A slider holds whole numbers, so it counts tenths: position 12 is a ratio of 1.2.
    m_speed->setRange(int(VoiceTestModel::minimumSpeed * 10), int(VoiceTestModel::maximumSpeed * 10));
    m_speed->setSingleStep(1);
    m_speed->setPageStep(1);
    m_speed->setMinimumWidth(200);
    m_speedValue = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, speedRow);
    // A fixed width keeps the slider from shifting as the text changes.
    m_speedValue->setFixedWidth(38);
    m_speedValue->setAlignment(Qt::AlignCenter);
    speedLayout->addWidget(m_speed);
    speedLayout->addWidget(m_speedValue);

    m_sample = new DSPlainTextEdit(model.sample());
    m_sample->setFont(DS::Fonts::ui(13));
    m_sample->setFixedHeight(68);
    auto *sampleField = new VoicePanelSampleField(m_sample, panel);
    // In line with the fields above.
    sampleField->setMinimumWidth(340);

    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("App ID"), m_appId, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("API Key"), m_key, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("音色"), m_voice, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("语速"), speedRow, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("测试文本"), sampleField, panel));

    m_test = SettingsBlocks::testRow(QStringLiteral("测试朗读"), panel);

    // textEdited comes only from the user's typing, not from setText(), so refresh() can fill the
    // fields without storing them again. The same holds for the picker's activated signal.
    connect(m_appId, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setAppId(text); });
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setApiKey(text); });
    connect(m_voice, &QComboBox::activated, this,
            [this](int index) { m_model.setVoiceType(m_voice->itemData(index).toString()); });
    connect(m_speed, &QSlider::valueChanged, this, [this](int tenths) {
        m_model.setSpeedRatio(tenths / 10.0);
        // Reads the ratio back from the model, so the label shows what is stored, not where the
        // slider stands.
        m_speedValue->setText(VoiceTestModel::speedText(m_model.config().speedRatio));
    });
    connect(m_sample, &QPlainTextEdit::textChanged, this, [this] { m_model.setSample(m_sample->toPlainText()); });
    connect(m_test.button, &QPushButton::clicked, this, [this] { m_model.testVoice(); });
    connect(&m_model, &VoiceTestModel::testChanged, this, &VoicePanel::showTest);
    connect(&m_model, &VoiceTestModel::configChanged, this, &VoicePanel::refresh);
    refresh();
}

void VoicePanel::refresh()
{
    const TTSConfig config = m_model.config();
    SettingsBlocks::showText(m_appId, config.appid);
    SettingsBlocks::showText(m_key, config.apiKey);
    // findData() gives -1 for an id that is not in the list; the picker then shows no choice,
    // while the stored id stays untouched.
    m_voice->setCurrentIndex(m_voice->findData(config.voiceType));
    // Showing a stored value never writes it back.
    const QSignalBlocker quiet(m_speed);
    // Rounds to the nearest tenth, where a plain cast would cut off: 1.26 gives 13, not 12.
    m_speed->setValue(int(std::lround(config.speedRatio * 10)));
    // Set by hand, because the blocked slider doesn't run the handler that would do it.
    m_speedValue->setText(VoiceTestModel::speedText(config.speedRatio));
    // Whether a test is possible is asked again after each change of the configuration, not only
    // when a test changes state.
    showTest();
}

void VoicePanel::showTest()
{
    m_test.show(m_model.canTest(), m_model.isTesting(), m_model.testResult());
}
