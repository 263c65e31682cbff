#include "Editor/Card/MemoCardFontWarmUp.h"
#include "DesignSystem/DSFonts.h"
#include "Editor/Card/MemoCardTagChip.h"
#include "Editor/Card/MemoCardView.h"
#include "support/ManualScheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// One font per turn of the event loop, so that no turn pays for every font file; then it
// goes, leaving nothing to run.
TEST(MemoCardFontWarmUpTest, LoadsOneFontPerTurnAndThenGoes)
{
    QObject owner;
    auto *warmUp = new MemoCardFontWarmUp({DS::Fonts::ui(13), DS::Fonts::mono(13), DS::Fonts::serif(13)}, 12, &owner);
    QPointer<MemoCardFontWarmUp> alive(warmUp);
    warmUp->start();
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_TRUE(alive);
        EXPECT_FALSE(warmUp->isFinished()) << "turn " << turn;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(owner.children().isEmpty());
}

// The warm-up loads what a card with a tag, a count and a mood draws with, at the configured
// sizes: a font it leaves out is opened in the turn that builds the first cards.
TEST(MemoCardFontWarmUpTest, CoversEveryFontAShownCardUses)
{
    for (const qreal tagFontSize : {12.0, 16.0}) {
        MemoCardInputs inputs;
        inputs.date = QDate(2026, 5, 26);
        inputs.memo.seqNumber = 1;
        inputs.memo.time = QStringLiteral("14:03");
        inputs.memo.body = QStringLiteral("正文 **粗体** #读书");
        inputs.memo.tags = {QStringLiteral("读书")};
        inputs.memo.mood = 3;
        inputs.displayConfig.tagFontSize = tagFontSize;
        ManualScheduler clock;
        MemoCardView card(inputs, nullptr, clock.scheduler());
        card.resize(480, card.heightForWidth(480));

        const QList<QFont> warmed = MemoCardFontWarmUp::cardFonts(inputs.displayConfig.bodyFontSize, tagFontSize);
        QList<QFont> used;
        for (const QWidget *widget : card.findChildren<QWidget *>())
            if (widget->isVisibleTo(&card) && widget->font() != card.font())
                used.append(widget->font());
        const QList<MemoCardTagChip *> chips = card.findChildren<MemoCardTagChip *>();
        ASSERT_FALSE(chips.isEmpty());
        for (const MemoCardTagChip *chip : chips)
            used << MemoCardTagChip::tagFont(chip->fontSize()) << MemoCardTagChip::glyphFont(chip->fontSize());
        for (const QFont &font : used)
            EXPECT_TRUE(warmed.contains(font)) << "tag size " << tagFontSize << ": " << qPrintable(font.toString());
    }
}

} // namespace
