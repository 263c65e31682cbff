#pragma once

#include "Core/Storage/Backup/BackupFolder.h"

#include <QList>
#include <QString>
#include <QWidget>

class DSButton;
class QVBoxLayout;

namespace SettingsBlocks {
class Label;
}

// "最近自动备份" and a row per archive: its name, its date and size, and "定位", which asks
// for the archive to be revealed. A new list changes the rows in place: an archive still
// listed keeps its row, so a 定位 holding the keyboard focus keeps it through a backup;
// the focus of an archive no longer listed goes to the 定位 of the row now in its place
// (else the one above), or waits in the list's place when none is left. Hidden while empty.
class BackupArchiveList : public QWidget {
    Q_OBJECT
public:
    explicit BackupArchiveList(QWidget *parent = nullptr);

    void setArchives(const QList<BackupFile> &archives, const QString &folder);
    // The listed archives' names, in list order.
    QStringList names() const;

Q_SIGNALS:
    void revealRequested(const QString &path);

private:
    struct Row {
        QString name;
        QWidget *line = nullptr;
        SettingsBlocks::Label *detail = nullptr;
        DSButton *reveal = nullptr;
    };

    Row makeRow(const QString &name);
    void orderTabChain();

    QVBoxLayout *m_column;
    QList<Row> m_rows;
    QString m_folder;
};
