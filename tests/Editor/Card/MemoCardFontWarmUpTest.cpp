#include "Editor/Card/MemoCardFontWarmUp.h"
#include "DesignSystem/DSFonts.h"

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

} // namespace
