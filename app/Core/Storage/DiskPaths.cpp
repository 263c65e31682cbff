#include "Core/Storage/DiskPaths.h"

#include "Core/Extensions/DateKit.h"

#include <QDir>

DiskPaths::DiskPaths(QString rootPath)
    : m_rootPath(std::move(rootPath))
{
}

DiskPaths DiskPaths::defaultPaths()
{
    DiskPaths paths(QDir::homePath() + QStringLiteral("/ZaveloData"));
    QDir().mkpath(paths.rootPath());
    return paths;
}

QString DiskPaths::child(const QString &name) const
{
    if (m_rootPath.endsWith(QLatin1Char('/')))
        return m_rootPath + name;
    return m_rootPath + QLatin1Char('/') + name;
}

QString DiskPaths::dayDir(const QDate &day) const
{
    return child(DateKit::dayText(day));
}

QString DiskPaths::attachmentDir(const QDate &day) const
{
    return dayDir(day);
}

QString DiskPaths::memoFileName(int seqNumber)
{
    return QString::asprintf("%03d", seqNumber) + QStringLiteral(".md");
}

QString DiskPaths::memoPath(const QDate &day, int seqNumber) const
{
    return dayDir(day) + QLatin1Char('/') + memoFileName(seqNumber);
}

QString DiskPaths::configDir() const { return child(QStringLiteral("_config")); }
QString DiskPaths::trashDir() const { return child(QStringLiteral(".trash")); }
QString DiskPaths::versionsDir() const { return child(QStringLiteral(".versions")); }
QString DiskPaths::updatesDir() const { return child(QStringLiteral(".updates")); }
QString DiskPaths::metaDir() const { return child(QStringLiteral(".meta")); }
