#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/ScratchClaim.h"
#include "Core/Storage/StartupRecovery.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QDateTime draftSaveNoon(QDate(2025, 3, 9), QTime(12, 0, 0), Qt::UTC);

QByteArray quickDraftFile(const QString &text, const QDateTime &updatedAt)
{
    DraftStore::QuickInputDraft draft;
    draft.text = text;
    draft.selectedDate = updatedAt.date().startOfDay();
    draft.updatedAt = updatedAt;
    return QJsonDocument(draft.toJson()).toJson();
}

QByteArray focusDraftFile(const QString &body)
{
    DraftStore::FocusMemoDraft draft;
    draft.bodyText = body;
    draft.updatedAt = draftSaveNoon.addSecs(5);
    return QJsonDocument(draft.toJson()).toJson();
}

struct Leftover {
    QString name;
    QByteArray content;
    // A write of this process still under way.
    bool claimed = false;
};

// A kill leaves the drafts folder with the draft saved last and the temporary file of the
// save under way: the newest whole quick-input draft among those files takes the draft's
// place unless the draft is newer (times are kept to the second: one of the same second is
// the later save), and they go; a file cut while written, another draft's, or one this
// process is writing stays for the sweep.
TEST(InterruptedQuickInputSave, TheNewestWholeSaveTakesThePlaceOfAnOlderDraftOnly)
{
    const QString a = QStringLiteral(".zavelo-000000000000000a.tmp");
    const QString b = QStringLiteral(".zavelo-000000000000000b.tmp");
    const QString older = QStringLiteral("旧的");
    const QString newer = QStringLiteral("新的");
    const struct {
        const char *label;
        std::optional<QByteArray> draft;
        std::vector<Leftover> leftovers;
        bool finishes;
        QString textAfter;
        QStringList staying;
    } cases[] = {
        {"a later save", quickDraftFile(older, draftSaveNoon), {{a, quickDraftFile(newer, draftSaveNoon.addSecs(1))}}, true, newer, {}},
        {"a save of the draft's second", quickDraftFile(older, draftSaveNoon), {{a, quickDraftFile(newer, draftSaveNoon)}}, true, newer, {}},
        {"an earlier save", quickDraftFile(newer, draftSaveNoon), {{a, quickDraftFile(older, draftSaveNoon.addSecs(-1))}}, false, newer,
         {}},
        {"no draft", std::nullopt, {{a, quickDraftFile(newer, draftSaveNoon)}}, true, newer, {}},
        {"two saves",
         quickDraftFile(older, draftSaveNoon),
         {{a, quickDraftFile(QStringLiteral("较新的"), draftSaveNoon.addSecs(1))}, {b, quickDraftFile(newer, draftSaveNoon.addSecs(2))}},
         true,
         newer,
         {}},
        {"a save cut while written and another draft's",
         quickDraftFile(older, draftSaveNoon),
         {{a, quickDraftFile(newer, draftSaveNoon.addSecs(1)).left(40)}, {b, focusDraftFile(newer)}},
         false,
         older,
         {a, b}},
        {"a save of this process", quickDraftFile(older, draftSaveNoon), {{a, quickDraftFile(newer, draftSaveNoon.addSecs(1)), true}},
         false, older, {a}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const TempRoot root;
        const DraftStore store{DiskPaths(root.path())};
        if (c.draft)
            root.write(QStringLiteral(".drafts/quick-input.json"), *c.draft);
        std::vector<std::unique_ptr<ScratchClaim>> claims;
        for (const Leftover &leftover : c.leftovers) {
            root.write(QStringLiteral(".drafts/") + leftover.name, leftover.content);
            if (leftover.claimed)
                claims.push_back(std::make_unique<ScratchClaim>(leftover.name));
        }

        EXPECT_EQ(store.finishInterruptedQuickInputSave().finished, c.finishes);
        const std::optional<DraftStore::QuickInputDraft> draft = store.loadQuickInputDraft();
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->text, c.textAfter);
        QStringList staying;
        for (const Leftover &leftover : c.leftovers) {
            if (QFile::exists(root.filePath(QStringLiteral(".drafts/") + leftover.name)))
                staying.append(leftover.name);
        }
        EXPECT_EQ(staying, c.staying);
    }
}

// A whole save that cannot take the draft's place (here a folder stands there, as a full disk
// would refuse the write) holds the last send all the same: the start's sweep of temporary
// files leaves it for the next start.
TEST(InterruptedQuickInputSave, AWholeSaveThatCannotTakeThePlaceOfTheDraftOutlivesTheSweep)
{
    const QString leftover = QStringLiteral(".zavelo-000000000000000a.tmp");
    const TempRoot root;
    root.write(QStringLiteral(".drafts/quick-input.json/in-the-way"), QByteArray("x"));
    root.write(QStringLiteral(".drafts/") + leftover, quickDraftFile(QStringLiteral("发出的"), draftSaveNoon));

    StartupRecovery::removeLeftoverTemporaries(DiskPaths(root.path()));

    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral(".drafts/") + leftover)));
}

} // namespace
