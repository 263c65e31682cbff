/*
 * Decides from two sets the constructor fills: cleaned absolute paths of the changed files, and
 * bare names of the changed headers. concerns() compares paths first and reads the source only
 * when some header changed.
 */
#include "tools/IncludeCheck/ChangedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

ChangedFiles::ChangedFiles(const QStringList &paths, const QString &base)
{
    const QDir baseFolder(base);
    for (const QString &path : paths) {
        const QString trimmed = path.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Both sides are cleaned and absolute, so "src/../a.cpp" and "a.cpp" compare equal.
        const QString absolute = QDir::cleanPath(baseFolder.absoluteFilePath(trimmed));
        m_files.insert(absolute);
        if (absolute.endsWith(QLatin1String(".h")))
            m_headerNames.insert(QFileInfo(absolute).fileName());
    }
}

bool ChangedFiles::concerns(const QString &source) const
{
    if (m_files.contains(QDir::cleanPath(QFileInfo(source).absoluteFilePath())))
        return true;
    if (m_headerNames.isEmpty())
        return false;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable here: the compiler says why
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(file.readAll());
    // Folders are ignored: a changed "x/Foo.h" matches both "Foo.h" and "y/Foo.h". Only quoted
    // includes are looked at.
    for (auto it = include.globalMatch(text); it.hasNext();)
        if (m_headerNames.contains(QFileInfo(it.next().captured(1)).fileName()))
            return true;
    return false;
}
