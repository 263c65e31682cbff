/*
 * Builds the paths of the data folder by joining text, and reads memo numbers back from file
 * names. The fixed folders and the day folders go through child(), which does the joining to the
 * root, and memoPath() adds a file name to a day folder. memoFileName() and memoNumber() are not
 * exact opposites: "7.md" reads as 7, but 7 is written as "007.md", so a path rebuilt from a
 * number may not be the file it was read from.
 */
#include "Core/Storage/DiskPaths.h"

#include "Core/Extensions/DateKit.h"

#include <QDir>

#include <limits>

DiskPaths::DiskPaths(QString rootPath)
    : m_rootPath(std::move(rootPath))
{
}

DiskPaths DiskPaths::defaultPaths()
{
    return DiskPaths(QDir::homePath() + QStringLiteral("/ZaveloData"));
}

QString DiskPaths::child(const QString &name) const
{
    // A root such as "/" already ends in the separator; adding another would give "//name".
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

std::optional<int> DiskPaths::memoNumber(const QString &fileName)
{
    static const QString suffix = QStringLiteral(".md");
    if (!fileName.endsWith(suffix))
        return std::nullopt;
    // A view into `fileName`, valid only while that string lives, so nothing of it is returned.
    const QStringView stem = QStringView(fileName).chopped(suffix.size());
    qsizetype i = 0;
    if (!stem.isEmpty() && (stem.front() == u'+' || stem.front() == u'-')) {
        if (stem.front() == u'-')
            return std::nullopt; // no memo number is below 1
        i = 1;
    }
    // No digits are left, as in ".md" or "+.md".
    if (i == stem.size())
        return std::nullopt;
    constexpr qint64 limit = std::numeric_limits<int>::max();
    qint64 value = 0;
    for (; i < stem.size(); ++i) {
        const char16_t c = stem.at(i).unicode();
        // Compared with the ASCII range because QChar::isDigit() would also accept the digits of
        // other scripts.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > limit)
            return std::nullopt; // stops long before a 64-bit overflow could happen
    }
    // Reached by names made of zeros only, such as "000.md".
    if (value == 0)
        return std::nullopt;
    return int(value);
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
