/*
 * Resolves each relative path against one temporary folder, which the QTemporaryDir member removes
 * on destruction; setup and write failures throw, while a file that cannot be opened reads as
 * empty bytes.
 */
#include "support/TempRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

// m_dir is declared before m_path, so the folder is made before its path is taken.
TempRoot::TempRoot() : m_path(m_dir.path())
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

TempRoot::TempRoot(const QString &name) : m_path(m_dir.filePath(name))
{
    if (!m_dir.isValid() || !QDir().mkdir(m_path))
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempRoot::filePath(const QString &relative) const
{
    return QDir(m_path).filePath(relative);
}

void TempRoot::write(const QString &relative, const QByteArray &content) const
{
    const QString target = filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // Comparing the count catches a short write as well as the -1 of an error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray TempRoot::read(const QString &relative) const
{
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TempRoot::exists(const QString &relative) const
{
    return QFileInfo::exists(filePath(relative));
}

QStringList TempRoot::files() const
{
    QStringList result;
    // System adds pipes, sockets and broken links, which Files alone leaves out.
    QDirIterator it(path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir root(path());
    while (it.hasNext())
        result.append(root.relativeFilePath(it.next()));
    result.sort();
    return result;
}
