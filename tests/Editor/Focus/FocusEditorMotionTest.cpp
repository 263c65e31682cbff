/*
 * Steps the focus dialog's animations by hand and checks values partway through: the fade between
 * writing and preview, and the pulse of the recording dot. Both tests first let the opening motion
 * run out, so what they measure afterwards was started by the step under test.
 */
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/Focus/FocusDialogFixture.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusInspector.h"
#include "Editor/Focus/FocusRecordingCard.h"
#include "support/ManualAnimationClock.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Joins the dialog fixture with a manual clock, so motion advances by exact amounts.
class FocusEditorMotionTest : public FocusDialogTest {
protected:
    ManualAnimationClock clock;
};

TEST_F(FocusEditorMotionTest, PreviewSwitchFadesBetweenWritingAndReading)
{
    const Memo memo = put(today, 1, QStringLiteral("# 标题\n\n正文"));
    FocusMemoEditorDialog &shownDialog = show(memo);
    clock.advance(1s);
    // An existing memo opens in preview: to writing and back.
    const bool opened = shown().isPreviewMode();
    // Goes to the other mode and back, so both directions are checked.
    for (const bool preview : {!opened, opened}) {
        shownDialog.toolbar()->previewButton()->click();
        ASSERT_EQ(shown().isPreviewMode(), preview);
        const QList<DSTransitionOverlay *> fades = shownDialog.pane()->findChildren<DSTransitionOverlay *>();
        ASSERT_EQ(fades.size(), 1);
        QPointer<DSTransitionOverlay> fade = fades.first();
        clock.advance(75ms);
        // 75 ms is half of the 150 ms fade, so the outgoing piece has lost what the curve gives at
        // 0.5.
        EXPECT_NEAR(fade->pieceOpacity(0), 1 - DS::Anims::expand().curve.valueForProgress(0.5), 1e-9);
        clock.advance(75ms);
        // Deferred deletion needs its event handled; without this the pointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(fade.isNull());
    }
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(FocusEditorMotionTest, RecordingDotPulsesOnlyWhileRecording)
{
    const Memo memo = put(today, 1, QStringLiteral("正文"));
    FocusMemoEditorDialog &shownDialog = show(memo, scriptedEnvironment());
    FocusRecordingCard *card = shownDialog.inspector()->recordingCard();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(scripted, nullptr);
    clock.advance(1s);
    EXPECT_FALSE(clock.isAnimating()) << "the start face has nothing moving";

    scripted->set(true, false, false);
    ASSERT_EQ(card->face(), FocusRecordingCard::Face::Recording);
    EXPECT_DOUBLE_EQ(card->dotOpacity(), 1.0);
    clock.advance(400ms);
    // The dot goes from 1.0 to 0.6 in 800 ms, so halfway it stands at 0.8.
    EXPECT_NEAR(card->dotOpacity(), 0.8, 1e-9);
    clock.advance(400ms);
    EXPECT_NEAR(card->dotOpacity(), 0.6, 1e-9);
    clock.advance(800ms);
    EXPECT_NEAR(card->dotOpacity(), 1.0, 1e-9) << "and back, again and again";

    // Paused, the dot settles at full opacity and stands still.
    clock.advance(400ms);
    scripted->set(true, true, false);
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(card->dotOpacity(), 1.0);
    EXPECT_FALSE(clock.isAnimating());

    scripted->set(true, false, false);
    EXPECT_TRUE(clock.isAnimating());
    scripted->set(false, false, false);
    EXPECT_FALSE(clock.isAnimating()) << "the dot's face is gone";
}

} // namespace
