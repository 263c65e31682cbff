#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

// Short spellings for the UTF-8 literals of test tables: s("标签"), l({"置顶", "|"}).
namespace Utf8Text {

inline QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline QStringList l(std::initializer_list<const char *> utf8)
{
    QStringList list;
    for (const char *item : utf8)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace Utf8Text
