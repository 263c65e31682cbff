#pragma once

#include <QList>
#include <QString>
#include <optional>

// The styles an AI review of the user's memos can be written in, in the order the
// launcher lists them.
enum class ReviewStyle { diary, warm, proPattern, proValue, proSecondOrder };

// Everything a style carries: its stored name, the label in a saved review's title, what
// the launcher shows, and the system prompts sent to the chat service. The prompt texts
// are sent exactly as written here.
namespace ReviewStyleKit {

QList<ReviewStyle> all();
// "diary", "warm", "proPattern", …
QString rawValue(ReviewStyle style);
// Exact, case-sensitive match of a raw value.
std::optional<ReviewStyle> fromRawValue(const QString &rawValue);
// The title label of a saved review: "日记版", "温情版", "模式洞察", …
QString label(ReviewStyle style);
QString displayName(ReviewStyle style);
QString description(ReviewStyle style);
// A bundled symbol name (DS::Icons).
QString icon(ReviewStyle style);
bool isPro(ReviewStyle style);

QString monthlyPrompt(ReviewStyle style);
// Empty for the styles the annual review does not offer.
QString annualPrompt(ReviewStyle style);
bool hasAnnualPrompt(ReviewStyle style);
// The styles offered for an annual review, or for a monthly one.
QList<ReviewStyle> offered(bool annual);

} // namespace ReviewStyleKit
