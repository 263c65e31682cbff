#include "StallBench.h"

#include "BenchEventLoop.h"
#include "BenchOptions.h"
#include "StallCorpora.h"
#include "StallWatch.h"
#include "Timings.h"

#include "Browser/MonthOverview/MonthOverviewView.h"
#include "Browser/Trash/TrashBrowserView.h"
#include "Browser/Trash/TrashListView.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/ConfigStore.h"
#include "Core/Storage/ConfigWriteQueue.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/TagConfigStore.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardBody.h"
#include "Editor/Card/MemoCardLabelButton.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/Focus/FocusEditorPane.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/Focus/FocusMemoEditorModel.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/TextViews/FocusTextView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Editor/ViewModel/TimelinePaging.h"
#include "Window/MainWindow.h"
#include "Shell/AppConfigurationStore.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

constexpr int stepTimeoutMs = 600000;
constexpr int settleMs = 500;
constexpr int scrolledRows = 300;
constexpr int typedCharacters = 50;

using BenchEventLoop::runFor;
using BenchEventLoop::runUntil;

// Runs `action` from inside the event loop, then the loop until `done` holds and a little
// longer, and keeps the longest stall of the main thread meanwhile.
QJsonObject measure(const QString &name, const std::function<void()> &action, const std::function<bool()> &done)
{
    StallWatch watch;
    watch.start();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, action);
    const bool completed = runUntil(done, stepTimeoutMs);
    const double milliseconds = Timings::millisecondsSince(clock);
    runFor(settleMs);
    const double stall = watch.stop();
    std::fprintf(stderr, "zavelo-bench stalls: %s: %.1f ms stall, %.0f ms%s\n", qPrintable(name), stall, milliseconds,
                 completed ? "" : " (timed out)");
    return {{QStringLiteral("name"), name},
            {QStringLiteral("max_stall_ms"), stall},
            {QStringLiteral("ms"), milliseconds},
            {QStringLiteral("completed"), completed}};
}

// A sequence of timed steps, each started from a timer so that the loop turns in between:
// `step(i)` for i from 0 to count − 1, `intervalMs` apart.
class Paced : public QObject {
public:
    Paced(int count, int intervalMs, std::function<void(int)> step) : m_count(count), m_step(std::move(step))
    {
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_next < m_count)
                m_step(m_next++);
            if (m_next == m_count)
                m_timer.stop();
        });
    }
    void start() { m_timer.start(); }
    bool finished() const { return m_next == m_count; }

private:
    QTimer m_timer;
    int m_count;
    int m_next = 0;
    std::function<void(int)> m_step;
};

// The window as the application opens it over one root (a private test root: no start-up
// jobs, no folder watching, the user defaults kept inside the root).
class BenchWindow {
public:
    explicit BenchWindow(const QString &root) : m_app(DiskPaths(root), true), m_scene(m_app) {}

    ZaveloApp &app() { return m_app; }
    DayViewModel &model() { return m_app.viewModel(); }
    MainWindow &window() { return m_scene.window(); }
    MainWindowController &controller() { return window().content()->controller(); }
    // Found once: a search of the whole widget tree on every poll would stall the steps it
    // measures.
    DayFeedView *feed()
    {
        if (!m_feed)
            m_feed = window().findChild<DayFeedView *>();
        return m_feed;
    }

    void show()
    {
        // Sized first, as the application opens it: a resize after showing would paint the
        // whole window twice, into two new buffers.
        window().resize(1280, 860);
        m_scene.show();
    }
    // The first timeline is in and the feed shows its rows.
    bool feedShowsMemos()
    {
        DayFeedView *view = feed();
        return model().hasLoadedInitialTimeline() && !model().isLoadingTimeline() && view
            && view->controller().rowCount() > 0 && view->feed()->isVisible()
            && !view->feed()->area()->builtRows().isEmpty();
    }
    bool timelineSettled() { return !model().isLoadingTimeline() && feed()->controller().rowCount() > 0; }
    // The built, shown card of the memo in that row of the feed.
    MemoCardView *cardOfRow(int row)
    {
        const MemoEntry &entry = feed()->controller().entry(row);
        for (MemoCardView *card : feed()->findChildren<MemoCardView *>())
            if (card->isVisible() && card->inputs().memo.seqNumber == entry.memo->seqNumber
                && card->inputs().date == entry.date)
                return card;
        return nullptr;
    }
    // The feed's row of the memo with the longest body, brought into view.
    int showLongestMemo()
    {
        const DayFeedController &rows = feed()->controller();
        int longest = 0;
        for (int row = 1; row < rows.rowCount(); ++row)
            if (rows.entry(row).memo->body.size() > rows.entry(longest).memo->body.size())
                longest = row;
        feed()->feed()->area()->scrollToRow(feed()->feed()->areaRow(longest), VirtualRowArea::Alignment::top);
        runUntil([&] { return cardOfRow(longest) != nullptr; }, stepTimeoutMs);
        return longest;
    }

private:
    ZaveloApp m_app;
    WindowScene m_scene;
    QPointer<DayFeedView> m_feed;
};

void waitOrThrow(const std::function<bool()> &done, const char *what)
{
    if (!runUntil(done, stepTimeoutMs))
        throw std::runtime_error(std::string("timed out waiting for ") + what);
}

// Commits text into an editor as an input method does.
void commitText(QWidget *editor, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(editor, &event);
}

// `name` measured while a backup of the whole root holds the write queue for its snapshot:
// `action` changes configuration, and the step ends once none of `files` (in the root's
// configuration folder) has a write queued any more.
QJsonObject duringABackup(BenchWindow &bench, const QString &name, const std::function<void()> &action,
                          const QStringList &files)
{
    QFuture<void> backup = Background::run([&app = bench.app()] { app.backupManager().backup(); });
    runFor(200);
    const ConfigStore &config = bench.app().configStore();
    bool acted = false;
    const QJsonObject step = measure(
        name,
        [&] {
            action();
            acted = true;
        },
        [&] {
            return acted && std::none_of(files.cbegin(), files.cend(), [&](const QString &file) {
                       return ConfigWriteQueue::shared().pending(config.filePath(file)).has_value();
                   });
        });
    waitOrThrow([&] { return backup.isFinished(); }, "the backup");
    return step;
}

// The editor holds at least `characters` characters, all of them styled.
bool holdsStyled(const LiveMarkdownTextView *editor, qsizetype characters)
{
    return editor->document()->characterCount() > characters && !editor->isStylingPending();
}

// A quick-input draft of `text` for today.
DraftStore::QuickInputDraft quickInputDraft(const QString &text)
{
    DraftStore::QuickInputDraft draft;
    draft.text = text;
    draft.selectedDate = QDate::currentDate().startOfDay();
    draft.updatedAt = QDateTime::currentDateTime();
    return draft;
}

// Formatted lines (emphasis, code, a tag, a link) of at least `characters` characters.
QString formattedLines(qint64 characters)
{
    QString text;
    for (int line = 1; text.size() < characters; ++line)
        text += QStringLiteral("第 %1 行：**重点** 与 *斜体*、`code` 和 #标签/子标签 [链接](https://example.com/%1)\n")
                    .arg(line);
    return text;
}

QString tagNearest(const SearchIndex &index, int count)
{
    QString best;
    int distance = std::numeric_limits<int>::max();
    for (const SearchIndex::TagStatistic &tag : index.allTags()) {
        if (std::abs(tag.count - count) < distance) {
            distance = std::abs(tag.count - count);
            best = tag.tag;
        }
    }
    return best;
}

void journalSteps(const QString &root, QJsonArray &steps, QJsonObject &result)
{
    BenchWindow bench(root);
    steps.append(measure(
        QStringLiteral("first paint and idle, 100,000 memos"), [&] { bench.show(); },
        [&] { return bench.feedShowsMemos(); }));
    runFor(1000);
    result.insert(QStringLiteral("rss_anon_mb"), Timings::anonymousResidentMegabytes());
    result.insert(QStringLiteral("memo_mb"), double(StallCorpora::memoBytes(root)) / (1024.0 * 1024.0));
    DayFeedView *feed = bench.feed();
    VirtualRowArea *area = feed->feed()->area();

    {
        Paced scroll(scrolledRows, 8, [&](int row) {
            area->verticalScrollBar()->setValue(int(area->rowTop(feed->feed()->areaRow(row + 1))));
        });
        steps.append(measure(
            QStringLiteral("scroll the feed 300 rows"), [&] { scroll.start(); }, [&] { return scroll.finished(); }));
    }
    area->verticalScrollBar()->setValue(0);

    for (const auto &words : {std::pair{QStringLiteral("search a Latin word"), QStringLiteral("coffee")},
                              std::pair{QStringLiteral("search a Chinese word"), QStringLiteral("咖啡")}}) {
        // Named references: a lambda may not capture a structured binding.
        const QString &name = words.first;
        const QString &query = words.second;
        ToolbarSearchController &search = bench.window().toolbarSearch();
        steps.append(measure(
            name,
            [&] {
                search.setSearchText(query);
                search.submit();
            },
            [&] { return bench.model().activeSearchQuery() == query && bench.timelineSettled(); }));
        search.clear();
        waitOrThrow([&] { return !bench.model().activeSearchQuery() && bench.timelineSettled(); }, "all memos");
    }

    const QString tag = tagNearest(bench.app().searchIndex(), 8000);
    steps.append(measure(
        QStringLiteral("a tag of 8,000 memos"), [&] { bench.controller().clickTag(tag); },
        [&] { return bench.model().currentFilterTag() == tag && bench.timelineSettled(); }));
    bench.model().loadAllMemos();
    waitOrThrow([&] { return !bench.model().currentFilterTag() && bench.timelineSettled(); }, "all memos");

    // Every memo shown, as after the jump to the bottom, so that all 100,000 are selected.
    DayFeedController &rows = feed->controller();
    bench.model().loadAllDisplayMemos();
    waitOrThrow([&] { return rows.rowCount() == bench.model().allMemos().size(); }, "every memo shown");
    rows.toggleBatchSelecting();
    runFor(200);
    steps.append(measure(
        QStringLiteral("select all in batch mode"), [&] { rows.toggleSelectAll(); },
        [&] { return rows.isAllSelected(); }));
    rows.toggleBatchSelecting();
    runFor(200);

    // Every memo still shown, in browse mode: the trash opened, and the feed chosen again,
    // which comes back as a new feed and loads the first page of all memos anew.
    rows.toggleBrowseMode();
    runFor(200);
    steps.append(measure(
        QStringLiteral("leave the feed in browse mode for the trash"),
        [&] { bench.controller().openDetail(MainWindowController::Detail::trash); },
        [&] { return !feed->isVisible(); }));
    steps.append(measure(
        QStringLiteral("come back to the feed from the trash"),
        [&] { bench.controller().openDetail(MainWindowController::Detail::dayFeed); },
        [&] {
            return feed->composer()->isVisible() && !bench.model().isLoadingTimeline()
                && rows.rowCount() == TimelinePaging::pageSize && !feed->feed()->area()->builtRows().isEmpty();
        }));

    // A backup of the whole root runs while a memo is sent from the composer.
    QFuture<void> backup = Background::run([&app = bench.app()] { app.backupManager().backup(); });
    runFor(200);
    QuickInputTextView *editor = feed->composer()->editor();
    editor->setFocus();
    commitText(editor, QStringLiteral("备份进行时写下的一条"));
    // Sent, the composer empties and the timeline, loaded anew, holds one memo more.
    const qsizetype before = bench.model().allMemos().size();
    steps.append(measure(
        QStringLiteral("send from the composer during a backup"),
        [&] { QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier); },
        [&] { return feed->composerModel().inputText().isEmpty() && bench.model().allMemos().size() > before; }));
    waitOrThrow([&] { return backup.isFinished(); }, "the backup");

    // A tag's colour, set from the sidebar as its colour sheet answers, and then the settings,
    // saved as the settings sheet saves them, each while a backup holds the write queue.
    ZaveloApp &app = bench.app();
    TagConfigStore &tags = app.tagConfigStore();
    const std::optional<QString> colourBefore = tags.color(tag);
    steps.append(duringABackup(
        bench, QStringLiteral("set a tag colour during a backup"),
        [&] { tags.setColor(colourBefore == QStringLiteral("FF9500") ? QStringLiteral("34C759") : QStringLiteral("FF9500"), tag); },
        {TagConfigStore::filename}));
    const AppConfiguration settingsBefore = app.configuration();
    steps.append(duringABackup(
        bench, QStringLiteral("save the settings during a backup"),
        [&] {
            AppConfiguration edited = settingsBefore;
            edited.aiConfig.model = settingsBefore.aiConfig.model == QStringLiteral("deepseek-reasoner")
                ? QStringLiteral("deepseek-chat")
                : QStringLiteral("deepseek-reasoner");
            app.setConfiguration(edited);
            app.saveAllConfigs();
        },
        {AppConfigurationStore::aiFile, AppConfigurationStore::ttsFile, AppConfigurationStore::displayFile,
         AppConfigurationStore::feishuFile, AppConfigurationStore::dedaoFile}));
    // The corpus's own settings back, for the next run.
    if (colourBefore)
        tags.setColor(*colourBefore, tag);
    else
        tags.removeColor(tag);
    app.setConfiguration(settingsBefore);
    app.saveAllConfigs();
    ConfigWriteQueue::shared().drain();

    // A draft of 200,000 characters of formatted lines, restored into the empty composer.
    ComposerModel &composer = feed->composerModel();
    DraftStore::QuickInputDraft draft = quickInputDraft(formattedLines(StallCorpora::longMemoCharacters));
    draft.selectedDate = bench.model().selectedDate().startOfDay();
    const DraftStore &drafts = bench.model().draftStore();
    drafts.saveQuickInputDraft(draft);
    steps.append(measure(
        QStringLiteral("fill the composer with 200,000 characters"), [&] { composer.restoreQuickInputDraftIfNeeded(); },
        [&] { return holdsStyled(editor, draft.text.size()); }));
    composer.setInputText(QString());
    drafts.clearQuickInputDraft();
}

void trashSteps(const QString &root, QJsonArray &steps)
{
    BenchWindow bench(root);
    bench.show();
    waitOrThrow([&] { return bench.model().hasLoadedInitialTimeline(); }, "the first timeline");
    runFor(500);
    const auto trashView = [&] { return bench.window().findChild<TrashBrowserView *>(); };
    steps.append(measure(
        QStringLiteral("open the trash of 20,000 entries"),
        [&] { bench.controller().openDetail(MainWindowController::Detail::trash); },
        [&] { return trashView() && trashView()->isVisible() && trashView()->list()->listModel().rowCount() > 0; }));
    const QString query = QStringLiteral("morning");
    Paced typing(int(query.size()), 60,
                 [&](int i) { QTest::keyClick(trashView()->searchField(), query.at(i).toLatin1()); });
    steps.append(measure(
        QStringLiteral("search the trash"), [&] { typing.start(); },
        [&] { return typing.finished() && trashView()->model().searchText() == query; }));
}

void reviewSteps(const QString &root, QJsonArray &steps)
{
    BenchWindow bench(root);
    bench.show();
    waitOrThrow([&] { return bench.model().hasLoadedInitialTimeline(); }, "the first timeline");
    runFor(500);
    const auto overview = [&] { return bench.window().findChild<MonthOverviewView *>(); };
    steps.append(measure(
        QStringLiteral("open the month overview of 3,000 review rows"),
        [&] { bench.controller().openDetail(MainWindowController::Detail::overview); },
        [&] { return overview() && overview()->isVisible() && overview()->model().overview().has_value(); }));
    steps.append(measure(
        QStringLiteral("unfold 3,000 review rows"),
        [&] { overview()->findChild<QAbstractButton *>(QStringLiteral("anomaliesHeader"))->click(); },
        [&] { return overview()->model().showAnomalies(); }));
}

void longMemoSteps(const QString &root, QJsonArray &steps)
{
    // A draft left by a run cut short would open the composer over the feed.
    DraftStore(DiskPaths(root)).clearQuickInputDraft();
    BenchWindow bench(root);
    bench.show();
    waitOrThrow([&] { return bench.feedShowsMemos(); }, "the feed");
    const int row = bench.showLongestMemo();
    MemoCardView *card = bench.cardOfRow(row);
    if (!card)
        throw std::runtime_error("the long memo has no card");
    const auto dialog = [&] { return bench.window().findChild<FocusMemoEditorDialog *>(); };
    steps.append(measure(
        QStringLiteral("open the focus editor on 200,000 characters"),
        [&] { card->model().trigger(MemoCardAction::edit); }, [&] { return dialog() && dialog()->isVisible(); }));
    // A memo with text opens in its preview; writing starts from the toolbar's switch.
    if (dialog()->model().isPreviewMode())
        steps.append(measure(
            QStringLiteral("switch the focus editor to editing 200,000 characters"),
            [&] { dialog()->model().togglePreviewMode(); }, [&] { return dialog()->pane()->textView()->isVisible(); }));
    FocusTextView *text = dialog()->pane()->textView();
    text->setFocus();
    QTextCursor middle = text->textCursor();
    middle.setPosition(text->document()->characterCount() / 2);
    text->setTextCursor(middle);
    Paced typing(typedCharacters, 40, [&](int i) { QTest::keyClick(text, char('a' + i % 26)); });
    steps.append(measure(
        QStringLiteral("type 50 characters into 200,000"), [&] { typing.start(); }, [&] { return typing.finished(); }));
    steps.append(measure(
        QStringLiteral("save the focus editor's 200,000 characters"),
        [&] { dialog()->toolbar()->saveButton()->click(); }, [&] { return dialog() == nullptr; }));

    // The card's "回到输入框继续编辑": the composer takes the memo's whole text.
    ComposerModel &composer = bench.feed()->composerModel();
    QuickInputTextView *editor = bench.feed()->composer()->editor();
    const MemoCardView *saved = bench.cardOfRow(row);
    const qsizetype body = saved ? saved->inputs().memo.body.size() : StallCorpora::longMemoCharacters;
    steps.append(measure(
        QStringLiteral("continue 200,000 characters in the composer"),
        [&] { bench.cardOfRow(row)->model().trigger(MemoCardAction::editInInput); },
        [&] { return holdsStyled(editor, body); }));
    composer.cancelInputMemoEditing();
    waitOrThrow([&] { return editor->document()->isEmpty(); }, "the composer emptied");
}

// The window opened over a quick-input draft of 200,000 characters, which the composer
// restores as it first shows.
void draftAtStartSteps(const QString &root, QJsonArray &steps)
{
    const DraftStore drafts{DiskPaths(root)};
    const DraftStore::QuickInputDraft draft = quickInputDraft(formattedLines(StallCorpora::longMemoCharacters));
    drafts.saveQuickInputDraft(draft);
    {
        BenchWindow bench(root);
        steps.append(measure(
            QStringLiteral("start with a draft of 200,000 characters"), [&] { bench.show(); },
            [&] { return bench.feed() && holdsStyled(bench.feed()->composer()->editor(), draft.text.size()); }));
        bench.feed()->composerModel().setInputText(QString());
    }
    drafts.clearQuickInputDraft();
}

void hugeMemoSteps(const QString &root, QJsonArray &steps)
{
    BenchWindow bench(root);
    steps.append(measure(
        QStringLiteral("first paint with a 50 MB memo, collapsed"), [&] { bench.show(); },
        [&] { return bench.feedShowsMemos(); }));
    const int row = bench.showLongestMemo();
    MemoCardView *card = bench.cardOfRow(row);
    if (!card || !card->body()->expandButton())
        throw std::runtime_error("the huge memo shows no expand control");
    // Expanded, the card shows the whole body: its text view holds the body's whole text.
    const auto showsWholeBody = [&] {
        const MarkdownTextView *text = card->body()->textView();
        return card->model().isBodyExpanded() && card->model().displayText().size() > StallCorpora::longMemoCharacters
            && text->text().size() == card->model().displayText().size() && !text->isParsing();
    };
    steps.append(measure(
        QStringLiteral("expand a 50 MB memo"), [&] { card->body()->expandButton()->click(); }, showsWholeBody));
    // Scrolled through the expanded body, a screen at a time.
    VirtualRowArea *area = bench.feed()->feed()->area();
    Paced scroll(100, 16, [&](int) { area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + 700); });
    steps.append(measure(
        QStringLiteral("scroll 100 screens through the expanded 50 MB memo"), [&] { scroll.start(); },
        [&] { return scroll.finished(); }));
    steps.append(measure(
        QStringLiteral("collapse a 50 MB memo"), [&] { card->body()->expandButton()->click(); },
        [&] {
            return !card->model().isBodyExpanded() && card->body()->textView()->text() == card->model().displayText();
        }));
}

} // namespace

namespace BenchCommands {

QJsonObject stalls(const BenchOptions &options)
{
    const QString base = options.requiredRoot();
    ZaveloApp::describeApplication();
    const QString journal = StallCorpora::journal(base);
    const QString trash = StallCorpora::trash(base);
    const QString review = StallCorpora::review(base);
    const QString longMemo = StallCorpora::longMemo(base);
    const QString hugeMemo = StallCorpora::hugeMemo(base);

    QJsonArray steps;
    QJsonObject result;
    const QString only = options.text(QStringLiteral("only"));
    if (only.isEmpty() || only == QLatin1String("journal"))
        journalSteps(journal, steps, result);
    if (only.isEmpty() || only == QLatin1String("trash"))
        trashSteps(trash, steps);
    if (only.isEmpty() || only == QLatin1String("review"))
        reviewSteps(review, steps);
    if (only.isEmpty() || only == QLatin1String("long")) {
        longMemoSteps(longMemo, steps);
        draftAtStartSteps(longMemo, steps);
    }
    if (only.isEmpty() || only == QLatin1String("huge"))
        hugeMemoSteps(hugeMemo, steps);
    Background::waitForDone();
    result.insert(QStringLiteral("steps"), steps);
    return result;
}

} // namespace BenchCommands
