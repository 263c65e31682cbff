#pragma once

#include "Import/Records/DedaoConfig.h"

#include <QFrame>
#include <QFuture>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <optional>

class DSSpinner;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings card of the Dedao sync: the two credentials, the start button, the progress
// line while a sync runs and its outcome in a "同步结果" message box. It edits the record
// through the getter and setter it is given and does no network, file or secret work
// itself. Main thread.
class DedaoSyncSection : public QFrame {
    Q_OBJECT
public:
    using ProgressHandler = std::function<void(const QString &line)>;
    // Runs one whole sync; the future's text is the outcome to show, none shows nothing.
    using SyncAction = std::function<QFuture<std::optional<QString>>(ProgressHandler)>;

    struct Binding {
        std::function<DedaoConfig()> get;
        std::function<void(const DedaoConfig &)> set;
    };

    DedaoSyncSection(Binding config, SyncAction onSyncDedao, std::function<void()> onConfigChange,
                     QWidget *parent = nullptr);

    bool isSyncing() const { return m_syncing; }
    const QString &progressText() const { return m_progressText; }
    const std::optional<QString> &resultText() const { return m_resultText; }

    QLineEdit *clientIdField() const { return m_clientId; }
    QLineEdit *apiKeyField() const { return m_apiKey; }
    QPushButton *syncButton() const { return m_sync; }
    QLabel *progressLabel() const { return m_progress; }
    QLabel *hintLabel() const { return m_hint; }
    // The open outcome box, if any.
    QMessageBox *resultBox() const { return m_resultBox; }

    // Takes the record's current values into the fields (no change is reported).
    void reloadFromBinding();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startSync();
    void fieldEdited();
    void refreshState();
    void showResult(const QString &text);

    Binding m_config;
    SyncAction m_onSyncDedao;
    std::function<void()> m_onConfigChange;
    bool m_syncing = false;
    bool m_loadingFields = false;
    QString m_progressText;
    std::optional<QString> m_resultText;

    QLineEdit *m_clientId;
    QLineEdit *m_apiKey;
    QPushButton *m_sync;
    DSSpinner *m_spinner;
    QLabel *m_progress;
    QLabel *m_hint;
    QPointer<QMessageBox> m_resultBox;
};
