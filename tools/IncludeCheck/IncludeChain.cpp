/*
 * Follows first includes from a source into the headers they name, collecting one #include line
 * per step. Each file is read as text and only its opening lines are judged; nothing is
 * preprocessed. The walk ends at an angle-bracket header, at a header that is not found or was
 * already visited, or at a file whose first real line is something else. Stopping early only
 * shortens the chain, so doubtful cases end it.
 */
#include "tools/IncludeCheck/IncludeChain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace {

// The name as written between the delimiters; `quoted` tells "x.h" from <x.h>.
struct Include {
    QString name;
    bool quoted = false;
};

// The first directive of `text` when it is an #include, with only comments, blank lines and
// "#pragma once" before it.
std::optional<Include> firstInclude(const QString &text)
{
    // Group 1 is the opening delimiter, group 2 the name. Only a // comment may follow on the
    // line.
    static const QRegularExpression include(QStringLiteral("^#\\s*include\\s*([\"<])([^\">]+)[\">]\\s*(//.*)?$"));
    static const QRegularExpression pragmaOnce(QStringLiteral("^#\\s*pragma\\s+once\\s*$"));
    bool inComment = false;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (inComment) {
            const qsizetype end = line.indexOf(QLatin1String("*/"));
            if (end < 0)
                continue;
            // Text after the closing mark still counts, so an #include behind a comment's end is
            // found.
            line = line.mid(end + 2).trimmed();
            inComment = false;
        }
        if (line.startsWith(QLatin1String("/*"))) {
            const qsizetype end = line.indexOf(QLatin1String("*/"), 2);
            if (end < 0) {
                inComment = true;
                continue;
            }
            line = line.mid(end + 2).trimmed();
        }
        if (line.isEmpty() || line.startsWith(QLatin1String("//")) || pragmaOnce.match(line).hasMatch())
            continue;
        const QRegularExpressionMatch match = include.match(line);
        // Other code or directives, an #ifndef guard included, could change what a later include
        // means, so the search stops here.
        if (!match.hasMatch())
            return std::nullopt;
        return Include{match.captured(2), match.captured(1) == QLatin1String("\"")};
    }
    return std::nullopt;
}

// The folders a quoted include is looked for in after the including file's own.
QStringList quotedFolders(const QStringList &arguments, const QString &directory)
{
    QStringList folders;
    // Accepts "-I inc" and "-Iinc" alike, and the same two forms of -iquote. With `directory` "/b"
    // both give "/b/inc".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        QString folder;
        if ((word == QLatin1String("-I") || word == QLatin1String("-iquote")) && i + 1 < arguments.size())
            folder = arguments.at(++i);
        else if (word.startsWith(QLatin1String("-I")) && word.size() > 2)
            folder = word.mid(2);
        else if (word.startsWith(QLatin1String("-iquote")) && word.size() > 7)
            folder = word.mid(7);
        if (!folder.isEmpty())
            folders.append(QDir(directory).absoluteFilePath(folder));
    }
    return folders;
}

// An unreadable file gives empty text, in which firstInclude finds nothing, so the chain ends
// there without an error.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

QStringList IncludeChain::of(const QString &source, const QStringList &arguments, const QString &directory)
{
    const QStringList folders = quotedFolders(arguments, directory);
    QStringList chain;
    QSet<QString> seen;
    QString current = QDir(directory).absoluteFilePath(source);
    while (!seen.contains(current)) {
        seen.insert(current);
        const std::optional<Include> include = firstInclude(readText(current));
        if (!include)
            break;
        if (!include->quoted) {
            chain.append(QStringLiteral("#include <%1>").arg(include->name));
            break;
        }
        QString found;
        // The including file's own folder comes first, and it changes with each step of the chain.
        for (const QString &folder : QStringList{QFileInfo(current).absolutePath()} + folders) {
            const QFileInfo candidate(QDir(folder).filePath(include->name));
            if (candidate.isFile()) {
                // The canonical path gives a header one spelling however it was reached, which the
                // `seen` test and comparisons between chains rely on.
                found = candidate.canonicalFilePath();
                break;
            }
        }
        // Tested before appending, so a circular include does not list a header twice.
        if (found.isEmpty() || seen.contains(found))
            break;
        chain.append(QStringLiteral("#include \"%1\"").arg(found));
        current = found;
    }
    return chain;
}
