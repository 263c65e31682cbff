#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// Finds HTML elements and tags with the meaning of the patterns "<(names)\b[^>]*>(.*?)</name>"
// and "<(names)\b[^>]*>" (names in any letter case, content across lines), in time linear
// in the text: from a "<" followed by one of the names and a word boundary, the opening tag
// runs to the next ">", and the element to the first closing tag after it. (A regular
// expression with a lazy "(.*?)" scans to the end of the text from every unclosed opening
// tag, which takes minutes on megabytes of them.)
class HtmlTagScanner {
public:
    struct Element {
        QString name;           // as listed (lower case), e.g. "b" or "h2"
        QStringView openingTag; // "<" to ">"
        QStringView content;    // between the opening and the closing tag
        QStringView whole;      // opening tag, content and closing tag
    };

    // What an element becomes; nothing leaves it alone (the scan then goes on after its "<",
    // passing over every later "<" inside the same opening tag).
    using ElementRewrite = std::function<std::optional<QString>(const Element &)>;

    // `names` in lower case; an element ends at the first of its `closingTags(name)`
    // ("</name>" when none are given). Elements do not nest: the scan goes on after each
    // rewritten element.
    static QString rewriteElements(const QString &text, const QStringList &names, const ElementRewrite &rewrite,
                                   const std::function<QStringList(const QString &name)> &closingTags = {});

    // Every tag ("<" to the next ">") named by one of `names` replaced by `replacement`.
    static QString replaceTags(const QString &text, const QStringList &names, const QString &replacement);

    // Every "<", at least one character, ">" removed (the meaning of "<[^>]+>").
    static QString removeTags(const QString &text);

    // The first tag named by one of `names`, as (start, length) of the whole tag.
    static std::optional<std::pair<qsizetype, qsizetype>> firstTag(const QString &text, const QStringList &names);
};
