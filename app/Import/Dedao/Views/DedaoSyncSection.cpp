/*
 * Edits the credentials through the binding and runs one sync at a time. An edit goes from the
 * fields to the setter, then to the change callback. A sync goes from the button to the given
 * action, whose progress lines and outcome come back to the card. Both paths end in
 * refreshState(), which works out the look of the controls from m_syncing and the texts of the two
 * fields.
 */
#include "Import/Dedao/Views/DedaoSyncSection.h"

#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each row is a layout of its own, so the fixed widths are what lines up the labels and fields of
// the two rows. The returned layout has no parent until the caller adds it to one.
QHBoxLayout *DedaoSyncSectionCredentialRow(const QString &label, QLineEdit *field, QWidget *parent)
{
    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    QLabel *name = DS::Widgets::plainLabel(label, DS::Fonts::ui(13), &DS::Colors::secondaryText, parent);
    name->setFixedWidth(72);
    row->addWidget(name, 0, Qt::AlignVCenter);
    field->setFixedWidth(280);
    row->addWidget(field, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return row;
}
} // namespace

// The widget pointers have no initial values in the class, so they must all be created before
// reloadFromBinding(), which reaches them through refreshState().
DedaoSyncSection::DedaoSyncSection(Binding config, SyncAction onSyncDedao, std::function<void()> onConfigChange,
                                   QWidget *parent)
    : QFrame(parent), m_config(std::move(config)), m_onSyncDedao(std::move(onSyncDedao)),
      m_onConfigChange(std::move(onConfigChange))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto *title = new QHBoxLayout();
    title->setSpacing(6);
    title->addWidget(DS::Widgets::symbolLabel(QStringLiteral("brain.head.profile"), 15, &DS::Colors::primaryText, this),
                     0, Qt::AlignVCenter);
    title->addWidget(DS::Widgets::plainLabel(QStringLiteral("得到大脑同步"), DS::Fonts::serif(14, QFont::DemiBold),
                                             &DS::Colors::primaryText, this),
                     0, Qt::AlignVCenter);
    title->addStretch(1);
    column->addLayout(title);

    QLabel *supporting = DS::Widgets::plainLabel(
        QStringLiteral("把得到大脑（get 笔记）的笔记同步成本地 "
                       "memo，只同步文字（图片链接会过期，不同步）。可在侧边栏「得到大脑」专栏里浏览管理。"
                       "重复点同步只补新笔记。凭据在得到大脑「设置 → 开放平台」获取。"),
        DS::Fonts::ui(11), &DS::Colors::secondaryText, this);
    supporting->setWordWrap(true);
    column->addWidget(supporting);

    m_clientId = new QLineEdit(this);
    m_clientId->setPlaceholderText(QStringLiteral("cli_xxxx"));
    m_apiKey = new QLineEdit(this);
    m_apiKey->setEchoMode(QLineEdit::Password);
    // The service's key prefix followed by four x.
    m_apiKey->setPlaceholderText(QStringLiteral("gk_live_xxxx"));
    auto *credentials = new QVBoxLayout();
    credentials->setSpacing(8);
    credentials->addLayout(DedaoSyncSectionCredentialRow(QStringLiteral("Client ID"), m_clientId, this));
    credentials->addLayout(DedaoSyncSectionCredentialRow(QStringLiteral("API Key"), m_apiKey, this));
    column->addLayout(credentials);

    auto *actions = new QHBoxLayout();
    actions->setSpacing(12);
    m_sync = new QPushButton(QStringLiteral("开始同步"), this);
    DSFocusKeeper::pressOnOwnReturnOnly(*m_sync);
    actions->addWidget(m_sync, 0, Qt::AlignVCenter);
    m_spinner = new DSSpinner(13, this, &DS::Colors::secondaryText);
    actions->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_progress = DS::Widgets::plainLabel(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, this);
    actions->addWidget(m_progress, 0, Qt::AlignVCenter);
    m_hint =
        DS::Widgets::plainLabel(QStringLiteral("填写凭据后可同步"), DS::Fonts::ui(11), &DS::Colors::tertiaryText, this);
    actions->addWidget(m_hint, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    column->addLayout(actions);

    // Filled before the connections are made, so showing the stored values is not taken for an
    // edit.
    reloadFromBinding();
    connect(m_clientId, &QLineEdit::textChanged, this, &DedaoSyncSection::fieldEdited);
    connect(m_apiKey, &QLineEdit::textChanged, this, &DedaoSyncSection::fieldEdited);
    connect(m_sync, &QPushButton::clicked, this, &DedaoSyncSection::startSync);
}

void DedaoSyncSection::reloadFromBinding()
{
    // Without a getter the fields show a default record.
    const DedaoConfig config = m_config.get ? m_config.get() : DedaoConfig();
    // setText() calls fieldEdited() at once, and that stores both fields. Going from id A and key
    // A to id B and key B, the first setText() would otherwise save id B with key A.
    m_loadingFields = true;
    if (m_clientId->text() != config.clientId)
        m_clientId->setText(config.clientId);
    if (m_apiKey->text() != config.apiKey)
        m_apiKey->setText(config.apiKey);
    m_loadingFields = false;
    // Called here because fieldEdited() returned early and refreshed nothing.
    refreshState();
}

void DedaoSyncSection::fieldEdited()
{
    if (m_loadingFields)
        return;
    // Starts from the current record, so whatever it holds besides the two fields is written back
    // as it was.
    DedaoConfig config = m_config.get ? m_config.get() : DedaoConfig();
    config.clientId = m_clientId->text();
    config.apiKey = m_apiKey->text();
    if (m_config.set)
        m_config.set(config);
    // Told after the setter ran, so a listener that reads the record finds the new values.
    if (m_onConfigChange)
        m_onConfigChange();
    refreshState();
}

// Three looks: idle without credentials has the button off and the hint shown; idle with them has
// the button on and no hint; syncing has the inputs off and the spinner and progress line shown.
void DedaoSyncSection::refreshState()
{
    // Judged by what stands in the fields, not by the stored record.
    const bool configured = DedaoConfig{m_clientId->text(), m_apiKey->text()}.isConfigured();
    // The fields and the button turn off while the sync runs: the focus stays in its place.
    DSFocusKeeper::setEnabled(*m_clientId, !m_syncing);
    DSFocusKeeper::setEnabled(*m_apiKey, !m_syncing);
    DSFocusKeeper::setEnabled(*m_sync, !m_syncing && configured);
    m_spinner->setVisible(m_syncing);
    m_progress->setVisible(m_syncing);
    m_progress->setText(m_progressText);
    m_hint->setVisible(!m_syncing && !configured);
}

void DedaoSyncSection::startSync()
{
    // A second start during a sync is ignored, as is one without an action to run.
    if (m_syncing || !m_onSyncDedao)
        return;
    m_syncing = true;
    // Set before the action is called, so a line it reports right away replaces this one and not
    // the reverse.
    m_progressText = QStringLiteral("正在备份本地数据…");
    refreshState();
    // The action may keep the progress handler longer than this card lives; the guarded pointer
    // turns null then and the line is dropped. The continuation needs no such guard, as its
    // context object is the card itself.
    QPointer<DedaoSyncSection> self(this);
    m_onSyncDedao([self](const QString &line) {
        if (!self)
            return;
        self->m_progressText = line;
        self->refreshState();
    }).then(this, [this](QFuture<std::optional<QString>> done) {
        std::optional<QString> outcome;
        try {
            // Rethrows an exception stored in the future. The continuation takes the future rather
            // than its value so that it runs after a failure too and the card leaves the syncing
            // state.
            outcome = done.result();
        } catch (...) {
            // The routine reports its failures as texts; anything else shows nothing.
        }
        m_syncing = false;
        m_progressText.clear();
        refreshState();
        // Comes after the refresh, so the controls are already usable again behind the box.
        if (outcome)
            showResult(*outcome);
    });
}

void DedaoSyncSection::showResult(const QString &text)
{
    // Stays readable after the box is closed, whereas m_resultBox turns null when the box is
    // deleted.
    m_resultText = text;
    auto *box = new DSAlert(QStringLiteral("同步结果"), text, this);
    // At the sync's end, however long it ran.
    box->setOpensByItself(true);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->addChoice(QStringLiteral("确定"), QMessageBox::AcceptRole);
    m_resultBox = box;
    box->open();
}

void DedaoSyncSection::paintEvent(QPaintEvent *)
{
    // Drawn as the settings panels around it are.
    DS::Widgets::paintPanelBackground(this);
}
