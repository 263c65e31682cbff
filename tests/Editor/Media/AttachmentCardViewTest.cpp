/*
 * Checks which paths count as images, how a click is split between an attachment card and its
 * remove badge, and how wide a file card may grow. Clicks go to positions taken from cardRect()
 * and badgeRect(), and the outcome is read from the openRequested and removeRequested signals. The
 * paths do not have to lead to existing files.
 */
#include "Editor/Media/AttachmentCardView.h"
#include "support/ClickedButtons.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(AttachmentCardView, TheImageTestLowerCasesTheExtension)
{
    // Only the last extension counts, so "archive.png.zip" is no image, and neither is a name
    // without an extension.
    const QList<std::pair<QString, bool>> cases = {
        {"2026/photo.JPG", true}, {"SCAN.PNG", true}, {"a.heic", true},    {"a.TIF", true},
        {"report.PDF", false},    {"README", false},  {"clip.mp3", false}, {"archive.png.zip", false},
    };
    for (const auto &[path, image] : cases)
        EXPECT_EQ(AttachmentCardView::isPreviewableImage(path), image) << path.toStdString();
}

TEST(AttachmentCardView, TheBadgeIsReachableOnlyWhenShown)
{
    AttachmentCardView card;
    card.setContent({QStringLiteral("A.png"), QStringLiteral("/nowhere/A.png"), std::nullopt, std::nullopt, true,
                     AttachmentCardStyle::compact, false});
    card.show();
    QSignalSpy removed(&card, &AttachmentCardView::removeRequested);
    QSignalSpy opened(&card, &AttachmentCardView::openRequested);
    // badgeRect() gives the badge's place even while it is not shown, so the same point can be
    // clicked in both states.
    const QPoint badge = card.badgeRect().center();

    // Without the badge its place is the card's corner.
    QTest::mouseClick(&card, Qt::LeftButton, {}, badge);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(opened.count(), 1);

    card.setShowRemoveButton(true);
    QTest::mouseClick(&card, Qt::LeftButton, {}, badge);
    EXPECT_EQ(removed.count(), 1);
    // Still 1 from the first click: a click on the badge must not open the attachment as well.
    EXPECT_EQ(opened.count(), 1);
    // The badge overhangs the card's corner.
    EXPECT_GT(card.badgeRect().right(), card.cardRect().right());
    EXPECT_LT(card.badgeRect().top(), card.cardRect().top());
}

TEST(AttachmentCardView, AFileCardIsNeverWiderThanTwoHundredEighty)
{
    QWidget holder;
    // Wider than the 560 asked for below, so the limit has to come from the card and not from its
    // parent.
    holder.resize(600, 100);
    auto *card = new AttachmentCardView(&holder);
    card->setContent({QStringLiteral("0A1B2C3D.pdf"), QStringLiteral("/nowhere/0A1B2C3D.pdf"), QStringLiteral("说明"),
                      QStringLiteral("一份名字非常非常长的季度报告草稿第三版修订稿最终版.pdf"), false,
                      AttachmentCardStyle::compact, false});
    card->resize(560, card->sizeHint().height());
    // The widget may exceed the card it draws by the overhang, the room the badge needs beyond the
    // corner.
    EXPECT_LE(card->width(), AttachmentCardMetrics::maxFileCardWidth + AttachmentCardView::badgeOverhang);
    EXPECT_EQ(card->cardRect().width(), AttachmentCardMetrics::maxFileCardWidth);
    EXPECT_EQ(card->cardRect().height(), 52);
    // The original name is preferred to that of the stored file, loses its extension, and is given
    // in full however narrow the card is.
    EXPECT_EQ(card->displayName(), QStringLiteral("一份名字非常非常长的季度报告草稿第三版修订稿最终版"));
}

// The card and its remove badge clicked while the user types in a field above the page that
// holds the card: each asks for its action once, and the letter, blank and Return typed next
// go into the field.
TEST(AttachmentCardView, AClickLeavesTheKeysInTheField)
{
    std::optional<ClickedButtons::FieldAbovePage> shown;
    // Takes the signal to count and the method that gives the rectangle to click, both as member
    // pointers, so one builder serves both rows. It returns a function, so the card is made only
    // when its row is run.
    const auto open = [&shown](auto signal, auto place) {
        return [&shown, signal, place] {
            auto *card = new AttachmentCardView;
            card->setContent({QStringLiteral("0A1B2C3D.pdf"), QStringLiteral("/nowhere/0A1B2C3D.pdf"), std::nullopt,
                              QStringLiteral("报告.pdf"), false, AttachmentCardStyle::compact, true});
            // Replaces the page of the row before. The card has to be on its page before its
            // rectangle is asked for, as the click is aimed at the middle of it.
            shown.emplace(card);
            return ClickedButtons::Target(card, shown->field, ClickedButtons::counting(card, signal),
                                          (card->*place)().center());
        };
    };
    const ClickedButtons::Row rows[] = {
        {.what = "the card", .open = open(&AttachmentCardView::openRequested, &AttachmentCardView::cardRect)},
        {.what = "its badge", .open = open(&AttachmentCardView::removeRequested, &AttachmentCardView::badgeRect)},
    };
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
}

} // namespace
