#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line of zavelo-bench: a sub-command and its "--name value" options.
class BenchOptions {
public:
    // Nothing when the arguments are not a sub-command followed by name/value pairs.
    static std::optional<BenchOptions> parse(const QStringList &arguments);

    const QString &command() const { return m_command; }
    // The option's value, or `fallback` when it was not given.
    QString text(const QString &name, const QString &fallback = QString()) const;
    // The option as a positive number, or `fallback`; nothing when it is not one.
    std::optional<qint64> number(const QString &name, qint64 fallback) const;
    // The absolute path of --root; throws std::runtime_error when it was not given.
    QString requiredRoot() const;
    // As number(), but throws std::runtime_error when the value is not a positive number.
    qint64 requiredNumber(const QString &name, qint64 fallback) const;
    bool has(const QString &name) const;

private:
    QString m_command;
    QStringList m_names;
    QStringList m_values;
};
