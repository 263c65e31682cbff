#pragma once

#include <QString>

// A body of thirty lines: long enough that a card shows it collapsed.
inline QString longMemoBody()
{
    QString body;
    for (int line = 0; line < 30; ++line)
        body += QStringLiteral("第 %1 行：今天的记录写得很长，需要折叠起来。\n").arg(line);
    return body;
}
