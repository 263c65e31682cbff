#pragma once

#include <QString>
#include <QStringList>

struct Memo;

// A memo's body and tags as search compares them (SearchTextKit::key), made once when the
// memo enters the index. To keep the index small, a key is not stored beside its text
// when it adds nothing: a text that is its own key is shared as is, and a body whose key
// differs only by ASCII capitals is kept as the body itself with `bodyLowersAscii` set
// (search lowers A-Z as it compares).
struct SearchKey {
    QString body;
    bool bodyLowersAscii = false;
    QStringList tags;

    static SearchKey of(const Memo &memo);
};
