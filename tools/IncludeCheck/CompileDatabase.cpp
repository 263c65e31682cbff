/*
 * Turns compile_commands.json into the list of sources worth compiling alone. Each entry is split
 * into words, then argumentsOf separates the source and notes a forced header while dropping what
 * concerns only outputs. A unity batch is opened and replaced by its members after the first;
 * another source is listed only if a header was forced in front of it. Unreadable files, a root
 * that is no array and unbalanced quotes all end in std::runtime_error.
 */
#include "tools/IncludeCheck/CompileDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <stdexcept>

namespace {

std::runtime_error failure(const QString &what)
{
    return std::runtime_error(what.toStdString());
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// Matches by path alone, for example "/b/Unity/unity_0_cxx.cxx"; the file is not opened for this.
bool isUnityBatch(const QString &source)
{
    static const QRegularExpression batch(QStringLiteral("/Unity/unity_[0-9]+_[a-z]+\\.[a-z]+$"));
    return batch.match(source).hasMatch();
}

// The sources a unity batch includes, in order.
QStringList batchMembers(const QString &batch)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList members;
    const QString text = QString::fromUtf8(contentsOf(batch));
    for (auto it = include.globalMatch(text); it.hasNext();)
        members.append(it.next().captured(1));
    return members;
}

struct Arguments {
    QStringList kept;
    QString source;
    // A header the build put in front of the source (a precompiled header).
    bool forcedInclude = false;
};

// The arguments that shape what the source means, without the compiler, the output, the
// dependency file and any header forced in front of it.
Arguments argumentsOf(const QStringList &words)
{
    Arguments result;
    // Word 0 is the compiler. "clang++ -Ia -o x.o -c a.cpp" leaves "-Ia" in `kept` and "a.cpp" in
    // `source`.
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const bool hasNext = i + 1 < words.size();
        if ((word == QLatin1String("-o") || word == QLatin1String("-MF") || word == QLatin1String("-MT")
             || word == QLatin1String("-MQ"))
            && hasNext) {
            // Steps over the option's value, which would otherwise be kept as if it were an
            // argument of its own.
            ++i;
        } else if (word == QLatin1String("-c") && hasNext) {
            result.source = words.at(++i);
        } else if ((word == QLatin1String("-include") || word == QLatin1String("-include-pch")) && hasNext) {
            result.forcedInclude = true;
            ++i;
        } else if (word == QLatin1String("-Xclang") && hasNext
                   && (words.at(i + 1) == QLatin1String("-include") || words.at(i + 1) == QLatin1String("-include-pch"))) {
            // "-Xclang -include-pch -Xclang <file>": four words.
            result.forcedInclude = true;
            // From the first -Xclang at i, the file is at i + 3; the loop's own increment then
            // moves past it.
            i += 3;
        } else if (word == QLatin1String("-MD") || word == QLatin1String("-MMD") || word == QLatin1String("-Winvalid-pch")) {
            continue;
        } else {
            result.kept.append(word);
        }
    }
    return result;
}

// An "arguments" array is already split and is taken as it is; only a "command" string needs shell
// splitting.
QStringList wordsOf(const QJsonObject &entry)
{
    if (entry.value(QLatin1String("arguments")).isArray()) {
        QStringList words;
        for (const QJsonValue &word : entry.value(QLatin1String("arguments")).toArray())
            words.append(word.toString());
        return words;
    }
    return CompileDatabase::shellWords(entry.value(QLatin1String("command")).toString());
}

} // namespace

QList<CompileDatabase::Unit> CompileDatabase::unitsToCheck(const QString &compileCommandsPath)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contentsOf(compileCommandsPath), &error);
    // A parse error leaves a null document, so this one test catches both broken JSON and a root
    // of another type.
    if (!document.isArray())
        throw failure(QStringLiteral("%1 is no compilation database: %2").arg(compileCommandsPath, error.errorString()));
    QList<Unit> units;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject entry = value.toObject();
        const QString directory = entry.value(QLatin1String("directory")).toString();
        const Arguments arguments = argumentsOf(wordsOf(entry));
        // The name after -c wins, as it is what the compiler was given; the entry's "file" serves
        // commands without one.
        const QString source =
            arguments.source.isEmpty() ? entry.value(QLatin1String("file")).toString() : arguments.source;
        if (isUnityBatch(source)) {
            const QStringList members = batchMembers(source);
            // Starts at 1 because the first member had no neighbour before it: a batch of three
            // gives two units, a batch of one gives none. The members share the batch's folder and
            // arguments.
            for (qsizetype i = 1; i < members.size(); ++i)
                units.append({directory, arguments.kept, members.at(i)});
        } else if (arguments.forcedInclude) {
            units.append({directory, arguments.kept, source});
        }
    }
    return units;
}

QStringList CompileDatabase::shellWords(const QString &command)
{
    QStringList words;
    QString word;
    // Kept apart from `word` so that an empty quoted word survives: a '' b gives three words, the
    // second empty.
    bool inWord = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (c == u'\'') {
            inWord = true;
            const qsizetype end = command.indexOf(u'\'', i + 1);
            if (end < 0)
                throw failure(QStringLiteral("unbalanced quote in: %1").arg(command));
            word += command.mid(i + 1, end - i - 1);
            // Moves to the closing quote without ending the word, so -D'A B'C becomes the single
            // word -DA BC.
            i = end;
        } else if (c == u'"') {
            inWord = true;
            for (++i; i < command.size() && command.at(i) != u'"'; ++i) {
                // Skips the backslash and takes the next character unseen by the loop test, so \"
                // does not close the quote. Before other characters the backslash stays.
                if (command.at(i) == u'\\' && i + 1 < command.size()
                    && QStringView(u"\\\"$`").contains(command.at(i + 1)))
                    ++i;
                word += command.at(i);
            }
            // The loop stops on the closing quote, so reaching the end of the command means there
            // was none.
            if (i >= command.size())
                throw failure(QStringLiteral("unbalanced quote in: %1").arg(command));
        } else if (c == u'\\' && i + 1 < command.size()) {
            inWord = true;
            word += command.at(++i);
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            word += c;
        }
    }
    // The last word has no blank after it to end it.
    if (inWord)
        words.append(word);
    return words;
}
