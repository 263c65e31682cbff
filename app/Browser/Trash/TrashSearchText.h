#pragma once

#include <QList>
#include <QString>
#include <optional>

// A text prepared for the trash's substring search: its NFC form lower-cased with full
// Unicode mappings, which may change its length ("İ" becomes "i̇"), with the position in
// the NFC form each folded character came from, so a hit maps back to what is shown.
class TrashSearchText {
public:
    // A hit in the shown (NFC) text: [start, start + length).
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;

        bool operator==(const Range &other) const = default;
    };

    TrashSearchText() = default;
    explicit TrashSearchText(const QString &text);

    // The query as it is compared: NFC, lower-cased, never trimmed.
    static QString foldedQuery(const QString &query);

    // The text as shown (NFC) and as compared.
    const QString &shown() const { return m_shown; }
    const QString &folded() const { return m_folded; }

    bool contains(const QString &foldedQuery) const { return m_folded.contains(foldedQuery); }
    // The first hit of a non-empty folded query, in shown characters.
    std::optional<Range> firstHit(const QString &foldedQuery) const;

private:
    QString m_shown;
    QString m_folded;
    // For each UTF-16 unit of m_folded, the index in m_shown of the code point it came from.
    QList<qsizetype> m_origin;
};
