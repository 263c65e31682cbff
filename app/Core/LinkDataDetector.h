#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

// Finds links in free text the way a reader sees them: URLs with a scheme
// ("https://…", "ftp://…"), "www." addresses and bare domains with a common top-level
// domain ("example.com/a"), which get the "http" scheme, and e-mail addresses, which
// become "mailto:" URLs. After a scheme or "www." the host may be an IDN and the path,
// query and fragment may hold letters and digits of any script ("https://例子.中国/路径");
// bare domains and e-mail addresses are ASCII. White space, symbols and full-width
// punctuation end a link, and trailing punctuation and unbalanced closing brackets are
// left out ("(see https://a.com/x)." finds "https://a.com/x").
class LinkDataDetector {
public:
    struct Match {
        QUrl url;
        qsizetype location = 0; // UTF-16
        qsizetype length = 0;
    };

    // The process-wide detector, or nullptr when its pattern could not be built (then no
    // text has links).
    static const LinkDataDetector *shared();

    explicit LinkDataDetector(QRegularExpression pattern);

    // Every link of the text in order of position.
    QList<Match> matches(const QString &text) const;

private:
    QRegularExpression m_pattern;
};
