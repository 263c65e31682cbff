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

    // The text to show or log for any caught exception: message() of a ZaveloError, what()
    // of another standard exception, "未知错误" otherwise.
    static QString describe(const std::exception_ptr &error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const ZaveloError &e) {
            return e.message();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("未知错误");
        }
    }

private:
    QString m_message;
    QByteArray m_utf8;
};
