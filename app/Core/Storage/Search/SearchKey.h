#pragma once

#include <QString>
#include <QStringList>

struct Memo;

// A memo's body and tags as search compares them (SearchTextKit::key), made once when the
// memo enters the index. A key equal to its text shares the text's storage.
struct SearchKey {
    QString body;
    QStringList tags;

    static SearchKey of(const Memo &memo);
};
