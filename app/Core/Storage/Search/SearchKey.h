#pragma once

#include <QSharedData>
#include <QString>
#include <QStringList>
#include <optional>

struct Memo;

// A memo's body and tags as search compares them (SearchTextKit::key), worked out once
// when the memo enters the index. Most texts need no key of their own and nothing extra
// is kept for them: a text that is its own key is used as it is, and a body whose key
// differs only by ASCII capitals is used as it is with A-Z lowered while comparing. Only
// the other texts (other capitals, decomposed accents) keep a key beside the memo.
class SearchKey {
public:
    static SearchKey of(const Memo &memo);

    // `memo` is the memo this key was made of.
    const QString &body(const Memo &memo) const;
    // Whether body() stands for its key with A-Z lowered.
    bool bodyLowersAscii() const { return m_characters & lowersAsciiBit; }
    const QStringList &tags(const Memo &memo) const;
    // SearchTextKit::characterMask of the body's and the tags' keys together: a term whose
    // mask has a bit this lacks is in neither. Its top bit is always set (that bit holds
    // bodyLowersAscii()), so it never rules a term out.
    quint64 characters() const { return m_characters | lowersAsciiBit; }

private:
    // Sixteen bytes a memo: the flag shares the word of the mask.
    static constexpr quint64 lowersAsciiBit = quint64(1) << 63;

    struct OwnKeys : QSharedData {
        std::optional<QString> body;
        std::optional<QStringList> tags;
    };

    QExplicitlySharedDataPointer<OwnKeys> m_ownKeys; // absent when every text serves as its key
    quint64 m_characters = 0;
};

Q_DECLARE_TYPEINFO(SearchKey, Q_RELOCATABLE_TYPE);
