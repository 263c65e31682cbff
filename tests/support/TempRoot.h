#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary folder for one test, removed afterwards. Helpers write and read
// files relative to it.
class TempRoot {
public:
    TempRoot();
    // The folder `name` inside a fresh temporary folder of its own: what a data root's
    // backups and restores put beside it stays with the test, out of the shared temporary
    // folder where other tests' roots look beside themselves.
    explicit TempRoot(const QString &name);

    QString path() const { return m_path; }
    QString filePath(const QString &relative) const;

    // Writes `content` to `relative`, creating folders on the way.
    void write(const QString &relative, const QByteArray &content) const;
    void write(const QString &relative, const QString &content) const { write(relative, content.toUtf8()); }
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;
    // Every file below the root, relative, sorted (hidden ones included).
    QStringList files() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};
