/*
 * Lays out the Feishu settings as four panels over a model that holds all the state. What the user
 * types or switches goes straight to the model's setters; the model's three signals lead back to
 * refresh, showTest and showStatus, which copy its current values into the widgets. The status
 * observer is registered when the tab is shown, not when it is built.
 */
#include "Settings/FeishuTab.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "Settings/SettingsBlocks.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The 8-point status dot, in the colour of the model's status at paint.
class FeishuTabStatusDot : public QWidget {
public:
    // The dot keeps only a reference, so the model must live as long as the dot can be painted. It
    // connects to no signal itself: showStatus asks for the repaint.
    FeishuTabStatusDot(const FeishuSettingsModel &model, QWidget *parent) : QWidget(parent), m_model(model)
    {
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_model.statusColor());
        painter.drawEllipse(rect());
    }

private:
    const FeishuSettingsModel &m_model;
};

QLineEdit *feishuTabField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFont(DS::Fonts::ui(13));
    field->setPlaceholderText(placeholder);
    field->setMinimumWidth(340);
    return field;
}

} // namespace

// The panels come first, since refresh and showStatus write into the widgets they create.
// Refreshing after the connections are made is harmless: a switch set from the stored value calls
// setEnabled with that same value, which the model ignores.
FeishuTab::FeishuTab(FeishuSettingsModel &model, QWidget *parent) : QScrollArea(parent), m_model(model)
{
    QVBoxLayout *layout = SettingsBlocks::tabColumn(*this, 16);
    layout->addWidget(receptionPanel());
    layout->addWidget(statusPanel());
    layout->addWidget(logPanel());
    layout->addWidget(instructionsPanel());
    layout->addStretch();
    connect(&m_model, &FeishuSettingsModel::testChanged, this, &FeishuTab::showTest);
    connect(&m_model, &FeishuSettingsModel::statusChanged, this, &FeishuTab::showStatus);
    connect(&m_model, &FeishuSettingsModel::configChanged, this, &FeishuTab::refresh);
    refresh();
    showStatus();
}

SettingsSheet::PageFactory FeishuTab::sheetPage(FeishuSettingsModel::Bridge bridge, std::function<void()> savePending)
{
    // The factory keeps its own copies of the bridge and the save callback, so it can build a page
    // long after sheetPage has returned.
    return [bridge, savePending](QWidget *parent) -> QWidget * {
        // The parent must already sit inside a SettingsSheet, because the model works on that
        // sheet's SettingsModel. The assertion checks this only in builds that keep assertions.
        auto *sheet = qobject_cast<SettingsSheet *>(parent->window());
        Q_ASSERT(sheet);
        auto *model = new FeishuSettingsModel(sheet->model(), bridge, savePending);
        auto *tab = new FeishuTab(*model, parent);
        // The tab's constructor needs the model, so the model is made first, without a parent.
        // Handing it to the tab afterwards ties its lifetime to the page.
        model->setParent(tab);
        return tab;
    };
}

// Until the first showing the status line gives the model's initial disconnected state, whatever
// the bridge is doing.
void FeishuTab::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    m_model.registerStatus();
}

QWidget *FeishuTab::receptionPanel()
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(QStringLiteral("飞书接收"), QStringLiteral("envelope.badge"));
    panel->content()->addWidget(SettingsBlocks::supportingText(
        QStringLiteral("手机飞书发消息 → Zavelo 自动记录。Zavelo "
                       "直连飞书长连接，无需任何外部进程。消息会打上「飞书」标签，默认原样记录。"),
        panel));
    m_enabled = new QCheckBox(panel);
    m_appId = feishuTabField(QStringLiteral("cli_xxxx"), panel);
    m_secret = feishuTabField(QStringLiteral("飞书应用密钥"), panel);
    m_secret->setEchoMode(QLineEdit::Password);
    m_openId = feishuTabField(QStringLiteral("留空=允许任何人（建议填写自己的 open_id）"), panel);
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("启用"), m_enabled, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("App ID"), m_appId, panel));
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("App Secret"), m_secret, panel));
    QWidget *openIdRow = SettingsBlocks::formRow(QStringLiteral("允许的 open_id"), m_openId, panel);
    // The one label wider than the label column: it wraps at its space instead of clipping.
    if (auto *label = openIdRow->findChild<QLabel *>())
        label->setWordWrap(true);
    panel->content()->addWidget(openIdRow);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { m_model.setEnabled(on); });
    // textEdited fires for the user's typing but not for setText, so filling the fields from the
    // configuration does not write them back. The switch above has no such signal in use: toggled
    // also fires on setChecked, and the model's comparison catches that case.
    connect(m_appId, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setAppId(text); });
    connect(m_secret, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setAppSecret(text); });
    connect(m_openId, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setAllowedOpenId(text); });

    m_test = SettingsBlocks::testRow(QStringLiteral("测试连接"), panel);
    connect(m_test.button, &QPushButton::clicked, this, [this] { m_model.testConnection(); });
    return panel;
}

QWidget *FeishuTab::statusPanel()
{
    SettingsBlocks::Panel *panel =
        SettingsBlocks::panel(QStringLiteral("连接状态"), QStringLiteral("antenna.radiowaves.left.and.right"));
    auto *line = new QWidget(panel);
    line->setMinimumHeight(28);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_dot = new FeishuTabStatusDot(m_model, line);
    // Starts empty; the constructor fills it through showStatus once all panels exist.
    m_status = new SettingsBlocks::Label(QString(), DS::Fonts::ui(13), &DS::Colors::primaryText, line);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addStretch();
    panel->content()->addWidget(line);
    panel->content()->addWidget(SettingsBlocks::supportingText(
        QStringLiteral("Zavelo 运行时自动维持连接。断网会自动重连，无需手动干预。"), panel));
    return panel;
}

QWidget *FeishuTab::logPanel()
{
    SettingsBlocks::Panel *panel =
        SettingsBlocks::panel(QStringLiteral("日志记录"), QStringLiteral("list.bullet.rectangle"));
    m_logEntry = new QCheckBox(panel);
    // Set before the connection below, so that loading the stored value neither writes it again
    // nor notifies the sidebar. The value is read here only; refresh leaves this switch alone.
    m_logEntry->setChecked(FeishuSettingsModel::showsLogEntry());
    panel->content()->addWidget(SettingsBlocks::formRow(QStringLiteral("侧栏入口"), m_logEntry, panel));
    panel->content()->addWidget(SettingsBlocks::supportingText(
        QStringLiteral("侧栏显示「日志记录」入口（飞书收发对话历史）。关闭后隐藏入口，数据保留。"), panel));
    connect(m_logEntry, &QCheckBox::toggled, this, [](bool on) { FeishuSettingsModel::setShowsLogEntry(on); });
    return panel;
}

QWidget *FeishuTab::instructionsPanel()
{
    SettingsBlocks::Panel *panel =
        SettingsBlocks::panel(QStringLiteral("使用说明"), QStringLiteral("questionmark.circle"));
    // Each step becomes a supporting text of its own, added in the order of the list.
    for (const QString &step : {QStringLiteral("1. 在飞书开放平台创建企业自建应用，开启机器人能力。"),
                                QStringLiteral("2. 事件订阅选「长连接模式」，订阅「接收消息 v2.0」。"),
                                QStringLiteral("3. 权限开启 im:message 和 im:message:send_as_bot。"),
                                QStringLiteral("4. 把 App ID 和 Secret 填在上方，点测试连接，通过后开启开关。"),
                                QStringLiteral("5. 在飞书里给机器人发消息，Zavelo 会自动记录并回复确认。")})
        panel->content()->addWidget(SettingsBlocks::supportingText(step, panel));
    return panel;
}

void FeishuTab::refresh()
{
    const FeishuConfig config = m_model.config();
    m_enabled->setChecked(config.enabled);
    SettingsBlocks::showText(m_appId, config.appId);
    SettingsBlocks::showText(m_secret, config.appSecret);
    SettingsBlocks::showText(m_openId, config.allowedOpenID);
    // The credentials decide whether a test can be started, so the test row has to follow every
    // refresh.
    showTest();
}

// Serves an edit, the start of a test and its end alike: the row is set from all three values each
// time, so it does not matter which of them changed.
void FeishuTab::showTest()
{
    m_test.show(m_model.canTest(), m_model.isTesting(), m_model.testResult());
}

void FeishuTab::showStatus()
{
    m_status->setText(m_model.statusText());
    // The text is set directly, while the dot only needs a repaint, as it asks the model for its
    // colour when painting.
    m_dot->update();
}
