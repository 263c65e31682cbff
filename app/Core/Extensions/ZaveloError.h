#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// Base of every error the system throws. message() is the text the user sees (Chinese).
class ZaveloError : public std::exception {
public:
    explicit ZaveloError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    ~ZaveloError() override = default;

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
