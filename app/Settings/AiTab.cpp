/*
 * Builds the tab's column of panels and keeps its widgets in step with AiSettingsModel. User edits
 * go from widget signals into the model's setters; the model's change signals lead back to
 * refresh(), showTest() or showUploadConsent(), which read the model anew and keep no copy of its
 * state. The panels have to be built before the first refresh(), because that writes through the
 * widget pointers they set. sheetPage() assembles the tab with its own models for use inside the
 * settings sheet.
 */
#include "Settings/AiTab.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "Editor/Media/AudioPlaybackEngine.h"
#include "Settings/AiSettingsModel.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsSheet.h"
#include "Settings/VoicePanel.h"
#include "Settings/VoiceTestModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The provider menu's label drawn like a field: the name, then the up-down chevrons.
class AiTabProviderButton : public QToolButton {
public:
    // The font set here is the one paintEvent() draws with. InstantPopup opens the menu on a
    // press, so the button needs no click handler of its own.
    explicit AiTabProviderButton(QWidget *parent) : QToolButton(parent)
    {
        setPopupMode(QToolButton::InstantPopup);
        setFixedHeight(32);
        setMinimumWidth(340);
        setCursor(Qt::PointingHandCursor);
        setFont(DS::Fonts::ui(13, QFont::Medium));
    }

protected:
    // Replaces the style's drawing completely, so anything the button should show, its label
    // included, has to be painted here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SettingsBlocks::paintFieldBackground(painter, rect());
        painter.setPen(DS::Colors::primaryText());
        painter.setFont(font());
        // Keeps the label clear of the chevrons. At width 340 the text ends at 308, while the
        // 12-pixel icon spans 316 to 328, leaving a gap of 8.
        const QRect textArea = rect().adjusted(12, 0, -32, 0);
        painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
        const int chevron = 12;
        painter.drawPixmap(width() - 12 - chevron, (height() - chevron) / 2,
                           DS::Icons::tinted(QStringLiteral("chevron.up.chevron.down"), QSize(chevron, chevron),
                                             DS::Colors::tertiaryText(), devicePixelRatioF()));
    }
};

// The one look of the model, key and address fields; the minimum width equals the provider
// button's.
QLineEdit *aiTabField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFont(DS::Fonts::ui(13));
    field->setMinimumWidth(340);
    return field;
}

} // namespace

// The model is held by reference, so it has to stay alive as long as the tab uses it.
AiTab::AiTab(AiSettingsModel &model, QWidget *extraPanel, QWidget *parent) : QScrollArea(parent), m_model(model)
{
    QVBoxLayout *layout = SettingsBlocks::tabColumn(*this, 16);
    layout->addWidget(featuresPanel());
    layout->addWidget(modelPanel());
    if (extraPanel)
        layout->addWidget(extraPanel);
    // Takes the spare height, so the panels stay at the top of a tall sheet.
    layout->addStretch();

    // A running test touches only its own row; the fields are not rewritten while it starts and
    // ends.
    connect(&m_model, &AiSettingsModel::testChanged, this, &AiTab::showTest);
    connect(&m_model, &AiSettingsModel::providerChanged, this, &AiTab::refresh);
    // What the record holds, also what reached it from elsewhere while the tab is open.
    connect(&m_model, &AiSettingsModel::configChanged, this, &AiTab::refresh);
    // The signals report later changes only, so the starting values are filled in here.
    refresh();
}

// `parent` must already sit inside a SettingsSheet window, since the settings model is taken from
// that window.
AiTab *AiTab::sheetPage(QWidget *parent)
{
    auto *sheet = qobject_cast<SettingsSheet *>(parent->window());
    Q_ASSERT(sheet);
    // Both models are created without a parent because the tab's constructor needs them first.
    // They are handed to the tab below and are destroyed with it.
    auto *model = new AiSettingsModel(sheet->model());
    auto *voice = new VoiceTestModel(sheet->model(), VoiceTestModel::clientSynthesis(), AudioPlaybackEngine::shared());
    auto *tab = new AiTab(*model, new VoicePanel(*voice), parent);
    model->setParent(tab);
    voice->setParent(tab);
    return tab;
}

QWidget *AiTab::featuresPanel()
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(QStringLiteral("功能"), QStringLiteral("sparkles"));
    m_writing = new QCheckBox(QStringLiteral("写作辅助"), panel);
    m_beautify = new QCheckBox(QStringLiteral("笔记美化"), panel);
    for (QCheckBox *toggle : {m_writing, m_beautify}) {
        toggle->setFont(DS::Fonts::ui(13));
        panel->content()->addWidget(toggle);
    }
    panel->content()->addWidget(SettingsBlocks::supportingText(
        QStringLiteral(
            "其他 AI 能力：月度/年度总结（侧栏生成）、整理成笔记（输入关键词自动触发）、语音合成（见下方面板）。"),
        panel));
    // `toggled` also fires when refresh() changes a switch. The value sent back is then the one
    // just read from the model, so the setting stays as it was.
    connect(m_writing, &QCheckBox::toggled, this, [this](bool on) { m_model.setWritingAssistant(on); });
    connect(m_beautify, &QCheckBox::toggled, this, [this](bool on) { m_model.setBeautify(on); });
    return panel;
}

QWidget *AiTab::modelPanel()
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(QStringLiteral("模型配置"), QStringLiteral("cpu"));
    m_provider = new AiTabProviderButton(panel);
    m_providerMenu = new QMenu(m_provider);
    m_provider->setMenu(m_providerMenu);
    // Refilled before each opening, so the check mark follows a provider changed in the meantime.
    // The direct call below gives the menu its items before it is first opened.
    connect(m_providerMenu, &QMenu::aboutToShow, this, &AiTab::fillProviderMenu);
    fillProviderMenu();
    m_modelName = aiTabField(panel);
    m_key = aiTabField(panel);
    // Masks the display only; the field's text and its edit signal still carry the real key.
    m_key->setEchoMode(QLineEdit::Password);
    m_baseUrl = aiTabField(panel);
    panel->content()->addWidget(SettingsBlocks::wideFormRow(QStringLiteral("服务商"), m_provider, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("模型"), m_modelName, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("API Key"), m_key, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("接口地址"), m_baseUrl, panel));
    // `textEdited` reports typing but not setText(), so filling a field from code does not come
    // back as an edit.
    connect(m_modelName, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setModelName(text); });
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setApiKey(text); });
    connect(m_baseUrl, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setBaseUrlText(text); });
    // Return or leaving the field ends the edit; only then may a kept key fill in.
    connect(m_baseUrl, &QLineEdit::editingFinished, this, [this] { m_model.finishBaseUrlEdit(); });

    // The click only starts the test; its progress and result arrive through `testChanged`.
    m_test = SettingsBlocks::testRow(QStringLiteral("测试连接"), panel);
    connect(m_test.button, &QPushButton::clicked, this, [this] { m_model.testConnection(); });
    addUploadRow(panel);
    return panel;
}

// Picker and note share one wrapper widget, so showUploadConsent() can hide or show both with a
// single call.
void AiTab::addUploadRow(SettingsBlocks::Panel *panel)
{
    using Answer = TranscriptionConsent::Answer;
    m_uploadRow = new QWidget(panel);
    auto *column = new QVBoxLayout(m_uploadRow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_upload = new QComboBox(m_uploadRow);
    m_upload->setFont(DS::Fonts::ui(13));
    // Each item carries its answer as data. Reading and selecting go through that data, so the
    // items can be reordered without changing what is stored.
    m_upload->addItem(QStringLiteral("转文字时询问"), int(Answer::unanswered));
    m_upload->addItem(QStringLiteral("允许"), int(Answer::allowed));
    m_upload->addItem(QStringLiteral("不允许"), int(Answer::refused));
    column->addWidget(SettingsBlocks::formRow(QStringLiteral("录音上传"), m_upload, m_uploadRow));
    // Empty until showUploadConsent() puts the host's name into it.
    m_uploadNote = SettingsBlocks::supportingText(QString(), m_uploadRow);
    column->addWidget(m_uploadNote);
    panel->content()->addWidget(m_uploadRow);
    // `activated` fires for the user's choice only, not for setCurrentIndex(), so displaying an
    // answer never stores one.
    connect(m_upload, &QComboBox::activated, this,
            [this](int index) { m_model.setUploadConsent(Answer(m_upload->itemData(index).toInt())); });
    connect(&m_model, &AiSettingsModel::uploadConsentChanged, this, &AiTab::showUploadConsent);
}

// clear() deletes the actions the menu owns together with their connections, so repeated filling
// does not make one choice run several times.
void AiTab::fillProviderMenu()
{
    m_providerMenu->clear();
    const AIConfig::Provider current = m_model.config().provider;
    for (AIConfig::Provider provider : AIConfig::Provider::allCases()) {
        QAction *item = m_providerMenu->addAction(provider.displayName());
        item->setCheckable(true);
        item->setChecked(provider == current);
        // `triggered` is not emitted by setChecked(), so marking the current provider does not
        // select it. Choosing the marked item unchecks it in the menu, but the next opening
        // rebuilds the marks.
        connect(item, &QAction::triggered, this, [this, provider] { m_model.selectProvider(provider); });
    }
}

// Reads one copy of the configuration and writes it to the widgets. It may run at any time after
// construction, and both model signals connected to it can follow one change, so it has to stay
// repeatable.
void AiTab::refresh()
{
    const AIConfig config = m_model.config();
    m_writing->setChecked(config.features.writingAssistant);
    m_beautify->setChecked(config.features.beautify);
    m_provider->setText(config.provider.displayName());
    m_provider->update();
    SettingsBlocks::showText(m_modelName, config.model);
    SettingsBlocks::showText(m_key, config.apiKey);
    // The address comes from baseUrlText() and not from the copy, because an address that is not
    // stored shows as an empty field.
    SettingsBlocks::showText(m_baseUrl, m_model.baseUrlText());
    // Whether a test can run and where recordings go depend on the same settings, so both rows are
    // brought up to date as well.
    showTest();
    showUploadConsent();
}

// Without a consent value there is no service to name, so the row is hidden and its old contents
// are left alone until it shows again.
void AiTab::showUploadConsent()
{
    const std::optional<AiSettingsModel::UploadConsent> consent = m_model.uploadConsent();
    m_uploadRow->setVisible(consent.has_value());
    if (!consent)
        return;
    // Looks the item up by its answer, not by position: `allowed` finds index 1 because it was
    // added second.
    m_upload->setCurrentIndex(m_upload->findData(int(consent->answer)));
    m_uploadNote->setText(QStringLiteral("没有本地语音模型时，转文字会把录音上传到 %1。").arg(consent->host));
}

void AiTab::showTest()
{
    m_test.show(m_model.canTest(), m_model.isTesting(), m_model.testResult());
}
