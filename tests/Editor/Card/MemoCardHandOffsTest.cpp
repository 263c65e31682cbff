/*
 * Checks the requests a memo card hands to the focus editor, the rewrite chat and the share card,
 * without building any widget. Each test fills a MemoCardInputs whose callbacks write into a
 * Recorder, asks MemoCardHandOffs for a request, then calls the request's own callbacks as the
 * editor or chat would. The recorder then shows which memo was saved, updated or handed on, and
 * how often the card was told to close.
 */
#include "Core/Extensions/ZaveloError.h"
#include "Core/MemoTextUtilities.h"
#include "Editor/Card/MemoCardHandOffs.h"

#include <QFuture>
#include <QPromise>
#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The callbacks built by inputsFor hold a reference to this recorder, so it has to be declared
// before the inputs and outlive every request made from them.
struct Recorder {
    int closes = 0;
    QList<Memo> updates;
    QList<std::pair<Memo, Memo>> saves;
    QList<Memo> handedToComposer;
    bool composerTakes = false;
};

// Builds inputs with every hand-off available: an AI configuration, a save that succeeds at once
// and a composer. A test then removes or replaces the one part it is about.
MemoCardInputs inputsFor(Recorder &recorder, const QString &body)
{
    MemoCardInputs in;
    in.date = QDate(2026, 5, 26);
    in.memo.seqNumber = 3;
    in.memo.body = body;
    in.memo.tags = {u("读书"), u("_hidden")};
    in.tagColors = {{u("读书"), u("#2F54EB")}};
    in.aiConfig = AIConfig();
    in.callbacks.onUpdate = [&recorder](const Memo &memo) { recorder.updates.append(memo); };
    in.callbacks.onSave = [&recorder](const Memo &memo, const Memo &baseline) {
        recorder.saves.append({memo, baseline});
        return QtFuture::makeReadyFuture();
    };
    in.callbacks.onEditInInput = [&recorder](const Memo &memo) {
        recorder.handedToComposer.append(memo);
        // Read at the time of the call, so a test can set composerTakes before or after building
        // the inputs.
        return recorder.composerTakes;
    };
    return in;
}

TEST(MemoCardHandOffs, FocusEditorSavesAgainstTheBaselineItNamesAndClosesOnlyThroughItsCallbacks)
{
    Recorder recorder;
    const MemoCardInputs in = inputsFor(recorder, u("正文"));
    // The second argument is the close action. The request wraps it in its callbacks, so the count
    // in closes tells which of them end the editor.
    const FocusEditorRequest request = MemoCardHandOffs::focusEditorRequest(in, [&] { ++recorder.closes; });
    EXPECT_EQ(request.memo, in.memo);
    EXPECT_EQ(request.date, in.date);
    EXPECT_EQ(request.tagColors, in.tagColors);
    EXPECT_TRUE(request.aiConfig.has_value());

    Memo edited = in.memo;
    edited.body = u("改过的正文");
    // The editor names the baseline (a restored draft's starting copy may be older).
    Memo draftBaseline = in.memo;
    draftBaseline.body = u("草稿开始时的正文");
    // The edited memo and the baseline differ from each other and from in.memo, so a swapped pair,
    // or a baseline taken from the card, would fail the checks below.
    request.onSave(edited, draftBaseline).waitForFinished();
    ASSERT_EQ(recorder.saves.size(), 1);
    EXPECT_EQ(recorder.saves[0].first, edited);
    EXPECT_EQ(recorder.saves[0].second, draftBaseline);
    EXPECT_EQ(recorder.closes, 0) << "the editor closes itself through onCancel after a save";

    request.onCancel();
    EXPECT_EQ(recorder.closes, 1);
}

TEST(MemoCardHandOffs, AFailedSaveReachesTheEditorUnchanged)
{
    Recorder recorder;
    MemoCardInputs in = inputsFor(recorder, u("正文"));
    in.callbacks.onSave = [](const Memo &, const Memo &) {
        // The error travels inside the future and is thrown only by waitForFinished, so the call
        // to onSave itself returns normally.
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(ZaveloError(u("保存冲突"))));
    };
    const FocusEditorRequest request = MemoCardHandOffs::focusEditorRequest(in, [&] { ++recorder.closes; });
    QFuture<void> saved = request.onSave(in.memo, in.memo);
    try {
        saved.waitForFinished();
        ADD_FAILURE() << "the save should fail";
    } catch (const ZaveloError &error) {
        EXPECT_EQ(error.message(), u("保存冲突"));
    }
    EXPECT_EQ(recorder.closes, 0);

    // A host without saving fails the save too, so the editor keeps the edit.
    in.callbacks.onSave = nullptr;
    QFuture<void> unsaved = MemoCardHandOffs::focusEditorRequest(in, [] {}).onSave(in.memo, in.memo);
    EXPECT_THROW(unsaved.waitForFinished(), ZaveloError);
}

TEST(MemoCardHandOffs, ContinuingInTheComposerClosesOnlyWhenTheComposerTookTheMemo)
{
    struct Case {
        bool hasComposer;
        bool composerTakes;
        bool expectedResult;
    };
    // The callback can be missing or can refuse, and both must give false and leave the editor
    // open. With no composer the memo is recorded nowhere, while a refusing composer has still
    // been offered it once.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, false, false}}) {
        Recorder recorder;
        recorder.composerTakes = c.composerTakes;
        MemoCardInputs in = inputsFor(recorder, u("正文"));
        if (!c.hasComposer)
            in.callbacks.onEditInInput = nullptr;
        const FocusEditorRequest request = MemoCardHandOffs::focusEditorRequest(in, [&] { ++recorder.closes; });
        EXPECT_EQ(request.onContinueInInput(in.memo), c.expectedResult);
        EXPECT_EQ(recorder.closes, c.expectedResult ? 1 : 0);
        EXPECT_EQ(recorder.handedToComposer.size(), c.hasComposer ? 1 : 0);
    }
}

TEST(MemoCardHandOffs, TwoRewritesKeepOnlyTheTextFromBeforeTheSecond)
{
    Recorder recorder;
    MemoCardInputs in = inputsFor(recorder, u("第一版"));
    auto request = MemoCardHandOffs::rewriteChatRequest(in, [&] { ++recorder.closes; });
    ASSERT_TRUE(request);
    EXPECT_EQ(request->originalText, u("第一版"));
    // The trailing newline is deliberate: together with the blank line before the separator it
    // gives the three newlines expected in the stored body.
    request->onApply(u("第二版\n"));
    ASSERT_EQ(recorder.updates.size(), 1);
    EXPECT_EQ(recorder.closes, 1);
    // The new text is kept as given, untrimmed.
    EXPECT_TRUE(recorder.updates[0].body.startsWith(u("第二版\n\n\n---\n<!-- original-base64:")));
    EXPECT_EQ(MemoTextUtilities::extractOriginal(recorder.updates[0].body), u("第一版"));

    // Feeding the stored result back in plays the host saving the update, so the second rewrite
    // starts from a body that already carries a kept original.
    in.memo = recorder.updates[0];
    request = MemoCardHandOffs::rewriteChatRequest(in, [&] { ++recorder.closes; });
    ASSERT_TRUE(request);
    EXPECT_EQ(request->originalText, u("第二版")) << "the chat never sees the comment";
    request->onApply(u("第三版"));
    ASSERT_EQ(recorder.updates.size(), 2);
    const QString body = recorder.updates[1].body;
    EXPECT_EQ(MemoTextUtilities::extractOriginal(body), u("第二版"));
    // Appending without first removing the older comment would leave two here, and the body would
    // grow with each rewrite.
    EXPECT_EQ(body.count(u("<!-- original")), 1);
    EXPECT_EQ(MemoTextUtilities::stripOriginalComment(body), u("第三版"));
    Memo expected = in.memo;
    expected.body = body;
    EXPECT_EQ(recorder.updates[1], expected) << "only the body changes";
}

TEST(MemoCardHandOffs, RewriteCancelAndAbsentConfigurationLeaveTheMemoAlone)
{
    Recorder recorder;
    MemoCardInputs in = inputsFor(recorder, u("正文"));
    auto request = MemoCardHandOffs::rewriteChatRequest(in, [&] { ++recorder.closes; });
    ASSERT_TRUE(request);
    request->onCancel();
    EXPECT_EQ(recorder.closes, 1);
    EXPECT_TRUE(recorder.updates.isEmpty());

    // Without an AI configuration there is no request at all, so a caller has to test the result
    // before using it.
    in.aiConfig.reset();
    EXPECT_FALSE(MemoCardHandOffs::rewriteChatRequest(in, [] {}));
}

TEST(MemoCardHandOffs, TheShareCardGetsTheBodyWithoutItsComment)
{
    Memo memo;
    memo.body = MemoTextUtilities::appendOriginal(u("旧"), u("新的正文"));
    EXPECT_EQ(MemoCardHandOffs::shareCardBodyText(memo), u("新的正文"));
}

} // namespace
