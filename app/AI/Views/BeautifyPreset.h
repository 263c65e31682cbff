#pragma once

#include <QList>
#include <QString>

// One ready-made instruction of the rewrite chat: sent verbatim when its row is pressed.
struct BeautifyPreset {
    int number = 0; // 1-based position in the list
    QString title;
    QString instruction;

    // The number in decimal, "-", then the title.
    QString id() const { return QString::number(number) + QLatin1Char('-') + title; }

    // The thirteen built-in presets, numbered in order.
    static const QList<BeautifyPreset> &builtIn();

    friend bool operator==(const BeautifyPreset &, const BeautifyPreset &) = default;
};
