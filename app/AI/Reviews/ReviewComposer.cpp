/*
 * Turns the notes of a month or a year into the prompts for an AI review. compose() collects the
 * notes and passes them to month() or year(), which throw a ReviewError when no review can be made
 * and otherwise join statistics and note texts into one user message. The helpers before them
 * format notes, count days and rank tags. Figures are counted here and given to the model as text.
 */
#include "AI/Reviews/ReviewComposer.h"

#include "AI/Reviews/ReviewError.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

namespace {

// A fixed locale, so weekday names come out in Chinese whatever the system language is.
QLocale chineseLocale()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

// Tags starting with "_" are the application's own markers and never shown.
bool isVisibleTag(const QString &tag)
{
    return !tag.startsWith(QLatin1Char('_'));
}

QString noteBlock(const ReviewNote &note)
{
    // A note of 5 March 2025 starts with "### 3月5日 星期三".
    QString block = QStringLiteral("### ") + chineseLocale().toString(note.date, QStringLiteral("M月d日 dddd")) +
                    QStringLiteral("\n\n") + note.body;
    QStringList shown;
    for (const QString &tag : note.tags) {
        if (isVisibleTag(tag))
            shown.append(QLatin1Char('`') + tag + QLatin1Char('`'));
    }
    // A note whose tags are all hidden gets no tag line.
    if (!shown.isEmpty())
        block += QStringLiteral("\n\n标签：") + shown.join(QLatin1Char(' '));
    return block;
}

QString noteBlocks(const QList<ReviewNote> &notes)
{
    QStringList blocks;
    for (const ReviewNote &note : notes)
        blocks.append(noteBlock(note));
    return blocks.join(QStringLiteral("\n\n---\n\n"));
}

// Counts distinct dates, not notes: three notes written on two dates give 2.
qsizetype dayCount(const QList<ReviewNote> &notes)
{
    QSet<QDate> days;
    for (const ReviewNote &note : notes)
        days.insert(note.date);
    return days.size();
}

// The eight most used visible tags, "`tag`(n次)"; equal counts keep their first-seen order.
QString topTags(const QList<ReviewNote> &notes)
{
    // A list and not a hash, because the entries have to stand in first-seen order for the stable
    // sort to keep that order among ties.
    QList<QPair<QString, int>> counts;
    for (const ReviewNote &note : notes) {
        // A tag listed twice in one note counts twice.
        for (const QString &tag : note.tags) {
            if (!isVisibleTag(tag))
                continue;
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [&tag](const QPair<QString, int> &count) { return count.first == tag; });
            if (found == counts.end())
                counts.append({tag, 1});
            else
                ++found->second;
        }
    }
    // Notes tagged a, b and then b, c are counted as a 1, b 2, c 1 and sorted to b, a, c. A plain
    // std::sort could swap a and c.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const QPair<QString, int> &a, const QPair<QString, int> &b) { return a.second > b.second; });
    QStringList shown;
    // Without visible tags the loop does not run and the result is empty; month() then leaves its
    // tag heading with nothing after it.
    for (qsizetype i = 0; i < std::min<qsizetype>(8, counts.size()); ++i)
        shown.append(QLatin1Char('`') + counts[i].first + QStringLiteral("`(") + QString::number(counts[i].second) +
                     QStringLiteral("次)"));
    return shown.join(QLatin1Char(' '));
}

} // namespace

QString ReviewComposer::monthTitle(const QDate &firstOfMonth)
{
    return chineseLocale().toString(firstOfMonth, QStringLiteral("yyyy年M月"));
}

ReviewRequest ReviewComposer::compose(const DayStore &store, const SearchIndex &index, const ReviewPeriod &period,
                                      ReviewStyle style)
{
    const ReviewNoteCollector collector(store, index);
    // Annual periods have to leave here, because period.month is dereferenced below without a
    // test.
    if (period.isAnnual())
        return year(collector.year(period.year), period.year, style);
    const int month = *period.month;
    const QList<ReviewNote> notes = collector.month(period.year, month);
    // month() makes the same check, but testing here ends an empty month before the previous
    // review is looked up.
    if (notes.isEmpty())
        throw ReviewError(ReviewError::Kind::noNotes);
    // Qualified because the local variable `month` hides the function of that name.
    return ReviewComposer::month(notes, collector.previousMonthReview(period.year, month), period.year, month,
                                 style);
}

ReviewRequest ReviewComposer::month(const QList<ReviewNote> &notes, const std::optional<QString> &previousReview,
                                    int year, int month, ReviewStyle style)
{
    if (notes.isEmpty())
        throw ReviewError(ReviewError::Kind::noNotes);
    // A month such as 13 gives an invalid date. The notes are tested first, so an empty list
    // reports noNotes even then.
    const QDate first(year, month, 1);
    if (!first.isValid())
        throw ReviewError(ReviewError::Kind::invalidDate);
    const QString days = QString::number(dayCount(notes));
    const QString count = QString::number(notes.size());
    const QString tags = topTags(notes);

    QString message = QStringLiteral("以下是我 ") + monthTitle(first) + QStringLiteral(" 的日记全集，共 ") + days +
                      QStringLiteral(" 天，") + count + QStringLiteral(" 条笔记。\n高频标签：") + tags +
                      QStringLiteral("\n\n请按照要求生成一份高质量的月度总结。\n\n---\n\n") + noteBlocks(notes);
    // A previous review is marked as material for comparison only. Without one, the message tells
    // the model to leave out comparing paragraphs, which it might otherwise fill with invented
    // figures.
    if (previousReview) {
        message += QStringLiteral("\n\n---\n\n以下是【上个月的总结】，仅供你做与上月的对比，请基于它做真实对比，"
                                  "不要当成本月内容复述：\n\n") +
                   *previousReview;
    } else {
        message += QStringLiteral("\n\n（没有上个月的总结，凡是需要与上月对比的段落，请整段省略，不要编造。）");
    }

    ReviewRequest request{ReviewStyleKit::monthlyPrompt(style), message, {}};
    // The pro style gets its opening section from the same counts as the message, so the two
    // agree; the other styles get no prefix.
    if (ReviewStyleKit::isPro(style)) {
        request.replyPrefix = QStringLiteral("## 数据总览\n- 本月共写了 ") + days + QStringLiteral(" 天、") + count +
                              QStringLiteral(" 条笔记\n- 高频标签：") + tags + QStringLiteral("\n\n");
    }
    return request;
}

ReviewRequest ReviewComposer::year(const QList<ReviewNote> &notes, int year, ReviewStyle style)
{
    if (notes.isEmpty())
        throw ReviewError(ReviewError::Kind::noNotes);
    const QString prompt = ReviewStyleKit::annualPrompt(style);
    // An empty prompt marks a style that has no annual review.
    if (prompt.isEmpty())
        throw ReviewError(ReviewError::Kind::unsupportedStyle);

    // Collects each month once and sorts, so the order of the notes does not matter: notes from
    // March, January and March give "1月、3月".
    QList<int> months;
    for (const ReviewNote &note : notes) {
        if (!months.contains(note.date.month()))
            months.append(note.date.month());
    }
    std::sort(months.begin(), months.end());
    QStringList monthNames;
    for (int month : months)
        monthNames.append(QString::number(month) + QStringLiteral("月"));

    // Names the months with notes where month() names the top tags, and takes no earlier review,
    // so nothing is said about a comparison.
    const QString message = QStringLiteral("以下是我 ") + QString::number(year) + QStringLiteral(" 年全年的日记，共 ") +
                            QString::number(dayCount(notes)) + QStringLiteral(" 天，") +
                            QString::number(notes.size()) + QStringLiteral(" 条笔记。\n有笔记的月份：") +
                            monthNames.join(QStringLiteral("、")) +
                            QStringLiteral("\n\n请生成一份年度总结。\n\n---\n\n") + noteBlocks(notes);
    return {prompt, message, {}};
}
