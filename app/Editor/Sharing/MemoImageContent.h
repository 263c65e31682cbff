#pragma once

#include "Editor/Sharing/MemoImageStyle.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What a memo image shows. The text is drawn as given; callers remove what must not show.
struct MemoImageContent {
    // Markdown.
    QString bodyText;
    // The day the memo belongs to.
    QDate date;
    // The memo's time of day as stored ("HH:mm").
    QString time;
    // The memo's tags; those starting with "_" never show.
    QStringList tags;
    MemoImageStyle style = MemoImageStyle::card;
};
