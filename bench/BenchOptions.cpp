/*
 * Splits the command line into a sub-command and two parallel lists, names and values, which the
 * lookups match by position. Values stay text until a command asks for a number or the root.
 */
#include "BenchOptions.h"

#include <QDir>
#include <stdexcept>

std::optional<BenchOptions> BenchOptions::parse(const QStringList &arguments)
{
    // A command plus pairs is always an odd number of arguments: "save --count 5" has three and
    // passes, "save --count" has two and is refused.
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1String("--")) || arguments.size() % 2 == 0)
        return std::nullopt;
    BenchOptions options;
    options.m_command = arguments.first();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (!arguments.at(i).startsWith(QLatin1String("--")))
            return std::nullopt;
        options.m_names.append(arguments.at(i).mid(2));
        // The value is taken as it stands, so "--count -5" parses here and is rejected only by
        // number().
        options.m_values.append(arguments.at(i + 1));
    }
    return options;
}

bool BenchOptions::has(const QString &name) const
{
    return m_names.contains(name);
}

QString BenchOptions::text(const QString &name, const QString &fallback) const
{
    // When an option is repeated, the last one wins.
    const qsizetype index = m_names.lastIndexOf(name);
    return index < 0 ? fallback : m_values.at(index);
}

std::optional<qint64> BenchOptions::number(const QString &name, qint64 fallback) const
{
    // The fallback is returned without the range check, which applies to given values only. Text
    // that is no integer, overflows 64 bits, or is 0 or less gives nothing.
    if (!has(name))
        return fallback;
    bool ok = false;
    const qint64 value = text(name).toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

QString BenchOptions::requiredRoot() const
{
    const QString root = text(QStringLiteral("root"));
    if (root.isEmpty())
        throw std::runtime_error("--root is required");
    return QDir(root).absolutePath();
}

qint64 BenchOptions::requiredNumber(const QString &name, qint64 fallback) const
{
    const std::optional<qint64> value = number(name, fallback);
    if (!value)
        throw std::runtime_error(("--" + name + " needs a positive number").toStdString());
    return *value;
}
