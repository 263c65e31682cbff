/*
 * Builds a scrolling settings page from an optional update panel, a health panel and a backup
 * panel, and keeps the last two in step with their models. Button presses go to the models; their
 * changed signals come back to the refresh functions, which read the state anew rather than take
 * it from the signal. Messages from the backup model open as alerts, and the answers go back to
 * that model, so a restore runs from the picker through a confirmation to an alert about its
 * outcome. The health and backup models are used without a null check and must be given; the
 * update service and the callbacks may be left empty.
 */
#include "Settings/DataSafetyTab.h"

#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFileDialog.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSSpinner.h"
#include "Settings/BackupArchiveList.h"
#include "Settings/BackupRestoreModel.h"
#include "Settings/HealthCheckModel.h"
#include "Settings/HealthReportView.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/UpdatePanel.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The style goes in by unique_ptr, so each button owns one of its own and none is shared.
DSButton *dataSafetyButton(const QString &text, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), parent);
    button->setText(text);
    return button;
}

} // namespace

// The services are moved into the member first, so the body reads m_services and not the emptied
// parameter. The panels are built before the two refreshes at the end, because those dereference
// the widgets the panels create.
DataSafetyTab::DataSafetyTab(Services services, QWidget *parent) : QScrollArea(parent), m_services(std::move(services))
{
    QVBoxLayout *layout = SettingsBlocks::tabColumn(*this, 14);
    // Without an update service m_updatePanel stays null, and so does what updatePanel() returns.
    if (m_services.updates) {
        SettingsBlocks::Panel *update =
            SettingsBlocks::panel(QStringLiteral("软件更新"), QStringLiteral("arrow.down.circle"), widget());
        m_updatePanel = new UpdatePanel(*m_services.updates, m_services.versionLabel, update);
        update->content()->addWidget(m_updatePanel);
        layout->addWidget(update);
    }
    layout->addWidget(healthPanel());
    layout->addWidget(backupPanel());
    layout->addSpacing(20);
    layout->addStretch();

    connect(m_services.health, &HealthCheckModel::changed, this, &DataSafetyTab::refreshHealth);
    connect(m_services.backups, &BackupRestoreModel::changed, this, &DataSafetyTab::refreshBackups);
    connect(m_services.backups, &BackupRestoreModel::backupResultReady, this,
            [this](const QString &message) { showAlert(QStringLiteral("备份结果"), message); });
    connect(m_services.backups, &BackupRestoreModel::restoreConfirmationRequested, this,
            &DataSafetyTab::confirmRestore);
    connect(m_services.backups, &BackupRestoreModel::restoreSucceeded, this, &DataSafetyTab::showRestored);
    // A failed restore is shown under the same title as a backup's result, but it needs one step
    // more: the model is told when the alert finishes, by its button or by closing it.
    connect(m_services.backups, &BackupRestoreModel::restoreFailed, this, [this](const QString &message) {
        DSAlert *alert = showAlert(QStringLiteral("备份结果"), message);
        connect(alert, &QDialog::finished, m_services.backups, &BackupRestoreModel::endFailedRestore);
    });
    // The signals tell only of later changes. A check already running, or a report the model
    // already holds, shows because the state is read once here.
    refreshHealth();
    refreshBackups();
}

QWidget *DataSafetyTab::healthPanel()
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(QStringLiteral("数据健康检查"), QStringLiteral("checkmark.shield"));
    panel->content()->addWidget(SettingsBlocks::supportingText(
        QStringLiteral("检查笔记、附件、回收站和备份状态，帮助发现缺失附件、孤立附件和损坏文件。"), panel));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_checkHealth = dataSafetyButton(QStringLiteral("立即检查"), panel);
    row->addWidget(m_checkHealth);
    // The spinner and its text share this one parent, so refreshHealth shows or hides both with a
    // single call.
    m_checking = new QWidget(panel);
    auto *checking = new QHBoxLayout(m_checking);
    checking->setContentsMargins(0, 0, 0, 0);
    checking->setSpacing(6);
    checking->addWidget(new DSSpinner(13, m_checking, &DS::Colors::secondaryText));
    checking->addWidget(
        new SettingsBlocks::Label(QStringLiteral("检查中..."), DS::Fonts::ui(11), &DS::Colors::secondaryText, m_checking));
    row->addWidget(m_checking);
    row->addStretch();
    panel->content()->addLayout(row);
    m_report = new HealthReportView(panel);
    panel->content()->addWidget(m_report);
    connect(m_checkHealth, &QAbstractButton::clicked, m_services.health, &HealthCheckModel::runHealthCheck);
    return panel;
}

QWidget *DataSafetyTab::backupPanel()
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(QStringLiteral("数据备份与恢复"), QStringLiteral("archivebox"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_backup = dataSafetyButton(QStringLiteral("立即备份"), panel);
    m_restore = dataSafetyButton(QStringLiteral("导入备份"), panel);
    m_openFolder = dataSafetyButton(QStringLiteral("打开备份目录"), panel);
    row->addWidget(m_backup);
    row->addWidget(m_restore);
    row->addWidget(m_openFolder);
    row->addStretch();
    panel->content()->addLayout(row);
    m_lastBackup = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, panel);
    m_lastBackup->setWordWrap(true);
    // The label starts empty and hidden; refreshLastBackup shows it once there is a line to tell.
    m_lastBackup->hide();
    panel->content()->addWidget(m_lastBackup);
    m_archiveList = new BackupArchiveList(panel);
    connect(m_archiveList, &BackupArchiveList::revealRequested, this, [this](const QString &path) {
        if (m_services.reveal)
            m_services.reveal(path);
    });
    panel->content()->addWidget(m_archiveList);

    connect(m_backup, &QAbstractButton::clicked, m_services.backups, &BackupRestoreModel::runImmediateBackup);
    connect(m_restore, &QAbstractButton::clicked, this, [this] {
        // A cancelled picker and an absent one both give an empty text, and the press then does
        // nothing.
        const QString chosen = m_services.chooseArchive ? m_services.chooseArchive(window()) : QString();
        if (!chosen.isEmpty())
            m_services.backups->chooseArchive(chosen);
    });
    connect(m_openFolder, &QAbstractButton::clicked, this, [this] {
        if (m_services.openFolder)
            m_services.openFolder(m_services.backups->backupsDir());
    });
    return panel;
}

// Runs the dialog in a nested event loop and returns only when it is closed, so other events are
// handled while the caller waits.
QString DataSafetyTab::pickBackupArchive(QWidget *parent)
{
    DSFileDialog dialog(DSFileDialog::Purpose::open, QStringLiteral("选择 Zavelo 备份 ZIP 文件。"), parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("ZIP (*.zip)"));
    // An accepted dialog with no file counts as cancelled too: constFirst below requires a list
    // that is not empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QStringList DataSafetyTab::listedArchives() const
{
    return m_archiveList->names();
}

void DataSafetyTab::refreshHealth()
{
    const bool checking = m_services.health->isChecking();
    DSFocusKeeper::setEnabled(*m_checkHealth, !checking);
    m_checking->setVisible(checking);
    const std::optional<DataHealthReport> &report = m_services.health->report();
    // Visibility follows the report alone, not the running check: a report the model still holds
    // during a new check stays on screen.
    m_report->setVisible(report.has_value());
    if (report)
        m_report->setReport(*report);
}

// While a backup runs, its button is off and reads "备份中…", but an import can still be chosen.
// While a restore runs, both buttons are off. The folder button is never switched off here.
void DataSafetyTab::refreshBackups()
{
    BackupRestoreModel &model = *m_services.backups;
    m_backup->setText(model.isBackingUp() ? QStringLiteral("备份中…") : QStringLiteral("立即备份"));
    DSFocusKeeper::setEnabled(*m_backup, !model.isBackingUp() && !model.isRestoring());
    DSFocusKeeper::setEnabled(*m_restore, !model.isRestoring());
    refreshLastBackup();
    m_archiveList->setArchives(model.recentArchives(), model.backupsDir());
}

void DataSafetyTab::refreshLastBackup()
{
    const std::optional<BackupManager::Attempt> attempt = m_services.backups->lastAttempt();
    // Two cases end without a text: no attempt is known, or there is one that lastBackupLine has
    // nothing to say about. Both hide the label and leave its old text in place.
    const std::optional<QString> text = attempt ? BackupRestoreModel::lastBackupLine(*attempt) : std::nullopt;
    m_lastBackup->setVisible(text.has_value());
    if (!text)
        return;
    m_lastBackup->setText(*text);
    // Reading attempt without a check is valid here, since a text can only come from an attempt
    // that exists. A failure is shown in the error colour; any other line, such as one about
    // something left out, in the secondary one.
    m_lastBackup->setColor(attempt->failure ? &DS::Colors::error : &DS::Colors::secondaryText);
}

// Only the backup side is read again on showing. The health panel follows its model's signal
// alone.
void DataSafetyTab::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    refreshBackups();
}

// open() returns at once, so the caller can still connect to the returned alert before the user is
// able to answer it. The alert deletes itself when closed: use the pointer right away and don't
// keep it.
DSAlert *DataSafetyTab::showAlert(const QString &title, const QString &message)
{
    auto *box = new DSAlert(title, message, window());
    // Every one of them comes when a backup or restore ends, not at a press of the user's.
    box->setOpensByItself(true);
    box->addChoice(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

void DataSafetyTab::confirmRestore(const QString &message)
{
    auto *box = new DSAlert(QStringLiteral("确认导入备份"), message, window());
    // Once the archive chosen has been read.
    box->setOpensByItself(true);
    QAbstractButton *cancel = box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    QAbstractButton *confirm = box->addChoice(QStringLiteral("确认导入"), QMessageBox::DestructiveRole);
    // Cancel is both the default choice and the one Escape takes, so a hasty key press does not
    // start a restore. Only a press on the confirming button does.
    box->setDefaultChoice(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The model is the receiver and the lambda captures it instead of the tab, so the answer does
    // not depend on the tab still existing, and the connection ends if the model is destroyed.
    connect(box, &QMessageBox::buttonClicked, m_services.backups,
            [backups = m_services.backups, confirm](QAbstractButton *pressed) {
                if (pressed == confirm)
                    backups->performRestore();
            });
    box->open();
}

// Closing this alert without the quit button still marks the restore as told, but leaves the
// application running.
void DataSafetyTab::showRestored(const QString &message)
{
    auto *box = new DSAlert(QStringLiteral("导入完成"), message, window());
    box->setOpensByItself(true);
    QAbstractButton *quit = box->addChoice(QStringLiteral("退出 Zavelo"), QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    // Told once answered, by its button or by closing it. The removal of the restore's note is
    // posted before the quit below returns to the event loop, and the end of the application
    // waits for it; a process ended without an answer leaves the telling to the next start.
    connect(box, &QDialog::finished, m_services.backups, &BackupRestoreModel::markRestoreTold);
    connect(quit, &QAbstractButton::clicked, this, [this] {
        if (m_services.quit)
            m_services.quit();
    });
    box->open();
}
