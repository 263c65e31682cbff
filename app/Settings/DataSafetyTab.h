#pragma once

#include "Settings/SettingsBlocks.h"

#include <QScrollArea>
#include <functional>

class BackupArchiveList;
class BackupRestoreModel;
class DSAlert;
class DSButton;
class HealthCheckModel;
class HealthReportView;
class QLabel;
class UpdatePanel;
class UpdateService;

// The "数据安全" tab: the update panel, the health check and backups with restore, with a
// line about the latest backup when it failed or left something out. Alerts are
// window-modal message boxes; the picker is a file dialog for ZIP archives.
class DataSafetyTab : public QScrollArea {
    Q_OBJECT
public:
    struct Services {
        // None: the update panel is left out.
        UpdateService *updates = nullptr;
        QString versionLabel;
        HealthCheckModel *health = nullptr;
        BackupRestoreModel *backups = nullptr;
        // Asks for an archive; an empty text when the user cancels.
        std::function<QString(QWidget *parent)> chooseArchive;
        std::function<void(const QString &folder)> openFolder;
        std::function<void(const QString &file)> reveal;
        // Ends the application ("退出 Zavelo").
        std::function<void()> quit;
    };

    explicit DataSafetyTab(Services services, QWidget *parent = nullptr);

    // The picker of a backup archive the window gives the tab: a modal file dialog over
    // `parent` for one ZIP file; an empty text when the user cancels.
    static QString pickBackupArchive(QWidget *parent);

    UpdatePanel *updatePanel() const { return m_updatePanel; }
    DSButton *checkButton() const { return m_checkHealth; }
    HealthReportView *reportView() const { return m_report; }
    DSButton *backupButton() const { return m_backup; }
    DSButton *restoreButton() const { return m_restore; }
    DSButton *openFolderButton() const { return m_openFolder; }
    // The line under the buttons about the latest backup (hidden while it went well).
    QLabel *lastBackupLabel() const { return m_lastBackup; }
    // The file names of the listed archives.
    QStringList listedArchives() const;

protected:
    // A backup made elsewhere meanwhile (before an import, say) shows when the tab does.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *healthPanel();
    QWidget *backupPanel();
    void refreshHealth();
    void refreshBackups();
    void refreshLastBackup();
    DSAlert *showAlert(const QString &title, const QString &message);
    void confirmRestore(const QString &message);
    void showRestored(const QString &message);

    Services m_services;
    UpdatePanel *m_updatePanel = nullptr;
    DSButton *m_checkHealth = nullptr;
    QWidget *m_checking = nullptr;
    HealthReportView *m_report = nullptr;
    DSButton *m_backup = nullptr;
    DSButton *m_restore = nullptr;
    DSButton *m_openFolder = nullptr;
    SettingsBlocks::Label *m_lastBackup = nullptr;
    BackupArchiveList *m_archiveList = nullptr;
};
