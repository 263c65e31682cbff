#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Points the home folder (and with it the default data root) at `home` while it lives.
class HomeOverride {
public:
    explicit HomeOverride(const QString &home) : m_previous(qgetenv("HOME")) { qputenv("HOME", home.toUtf8()); }
    ~HomeOverride() { qputenv("HOME", m_previous); }
    HomeOverride(const HomeOverride &) = delete;
    HomeOverride &operator=(const HomeOverride &) = delete;

private:
    QByteArray m_previous;
};
