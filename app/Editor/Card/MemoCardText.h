#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The texts a memo card derives from its memo: what the body shows, how often the in-memo
// search query occurs, the header's date and mood. Pure functions of their arguments.
namespace MemoCardText {

// Non-overlapping occurrences of the query (trimmed of white space and line breaks) in
// the text, both lower-cased; 0 for a blank query or an empty text.
int matchCount(const QString &text, const QString &query);

// The text without its bare links (links then show as chips): runs of three or more line
// feeds become two and runs of spaces one. Unchanged when it holds no link, or when
// removing the links would leave only white space.
QString stripBareURLs(const QString &text);

// The text the body renders from its tag-free text: the collapsed preview when the body
// collapses and is not expanded, then without bare links when links show as chips.
QString displayText(const QString &tagFreeText, bool collapsible, bool expanded, bool linkChips);

// "yyyy.M.d" of the day, one space and the memo's time ("2026.5.26 14:03").
QString headerDateText(const QDate &date, const QString &time);

// The emoji of a mood from 1 to 5; empty for any other value.
QString moodEmoji(qint64 mood);

// Whether a stored attachment plays as audio (by its lower-cased extension).
bool isAudioAttachment(const QString &fileName);

} // namespace MemoCardText
