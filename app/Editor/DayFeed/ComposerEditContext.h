#pragma once

#include "Core/Models/Memo.h"

#include <QDate>
#include <QString>

// An existing memo taken into the composer for editing: the next send saves it in place.
struct ComposerEditContext {
    QDate date;    // the memo's day
    Memo memo;     // the memo as the feed showed it; the edit is applied to this copy
    Memo baseline; // what the save expects on disk; a different file there is a conflict

    // Whether the memo of `day` and `seqNumber` is the one being edited.
    bool isMemo(const QDate &day, int seqNumber) const { return date == day && memo.seqNumber == seqNumber; }

    // "2026-05-26 第 003 条"
    QString memoName() const;
    // "正在编辑 2026-05-26 第 003 条"
    QString bannerText() const;
};
