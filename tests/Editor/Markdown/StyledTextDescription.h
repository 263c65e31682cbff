#pragma once

#include "Editor/Markdown/StyledText.h"

#include <QStringList>

// A compact, readable form of styled text for assertions: plain runs as their text, styled
// runs as "{text|flags}" with b bold, i italic, c code, s strike-through, L=target link,
// f=size, and (when asked for) fg=/bg= colours as #aarrggbb.
inline QString describe(const StyledText &styled, bool withColours = false)
{
    QString out;
    for (const StyledRun &run : styled.runs()) {
        const TextStyle &s = run.style;
        QStringList flags;
        QString letters;
        if (s.bold)
            letters += u'b';
        if (s.italic)
            letters += u'i';
        if (s.code)
            letters += u'c';
        if (s.strikethrough)
            letters += u's';
        if (!letters.isEmpty())
            flags.append(letters);
        if (!s.link.isEmpty())
            flags.append(QStringLiteral("L=") + s.link);
        if (s.fontSize)
            flags.append(QStringLiteral("f=") + QString::number(*s.fontSize));
        if (withColours && s.foreground)
            flags.append(QStringLiteral("fg=") + s.foreground->name(QColor::HexArgb));
        if (withColours && s.background)
            flags.append(QStringLiteral("bg=") + s.background->name(QColor::HexArgb));
        const QString text = styled.text().mid(run.start, run.length);
        out += flags.isEmpty() ? text : u'{' + text + u'|' + flags.join(u' ') + u'}';
    }
    return out;
}
