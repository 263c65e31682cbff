#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// Collects the log lines written while it lives ("category: message"), for assertions.
// Its message handler, which the test mains install, keeps lines in memory only: tests
// never write to the system log. Lines written while no capture lives are dropped.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Routes every Qt message to the newest living capture.
    static void installHandler();

    QStringList lines() const;
    bool contains(const QString &fragment) const;
    // Lines of one level (QtInfoMsg, QtCriticalMsg, ...).
    QStringList lines(QtMsgType type) const;

private:
    struct Entry {
        QtMsgType type;
        QString line;
    };
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
    // The capture that was newest before this one; it takes the lines again afterwards.
    LogCapture *m_previous = nullptr;

    void append(QtMsgType type, const QString &line);
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
