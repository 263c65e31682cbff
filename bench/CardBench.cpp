#include "CardBench.h"

#include "BenchOptions.h"
#include "Timings.h"

#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DayStore.h"
#include "Editor/Card/MemoCardView.h"

#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

namespace {

constexpr int feedWidth = 720;

QList<MemoCardInputs> newestMemos(const DayStore &store, const AttachmentManager &attachments, qint64 count)
{
    QList<QDate> days = store.listAllDates();
    std::sort(days.begin(), days.end(), std::greater<>());
    QList<MemoCardInputs> inputs;
    for (const QDate &day : days) {
        for (const Memo &memo : store.listMemos(day)) {
            MemoCardInputs card;
            card.memo = memo;
            card.date = day;
            card.attachmentManager = &attachments;
            card.callbacks.onUpdate = [](const Memo &) {};
            card.callbacks.onDelete = [] {};
            card.callbacks.onImportAttachment = [](const QString &) {};
            inputs.append(card);
            if (inputs.size() == count)
                return inputs;
        }
    }
    return inputs;
}

// Builds every card into a fresh column and lays it out at the feed's width; returns the
// milliseconds of the build and layout, keeping the column alive in `column`.
double buildColumn(const QList<MemoCardInputs> &inputs, std::unique_ptr<QWidget> &column)
{
    QElapsedTimer timer;
    timer.start();
    column = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(column.get());
    for (const MemoCardInputs &card : inputs)
        layout->addWidget(new MemoCardView(card, column.get()));
    column->resize(feedWidth, layout->totalHeightForWidth(feedWidth));
    layout->activate();
    return Timings::millisecondsSince(timer);
}

} // namespace

namespace BenchCommands {

QJsonObject cards(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    const qint64 count = options.requiredNumber(QStringLiteral("count"), 50);
    const qint64 repeat = options.requiredNumber(QStringLiteral("repeat"), 20);

    const DayStore store(paths);
    const AttachmentManager attachments(paths);
    const QList<MemoCardInputs> inputs = newestMemos(store, attachments, count);
    if (inputs.isEmpty())
        throw std::runtime_error("the root holds no memo");

    // The first column warms the render cache and the fonts and stays alive, so that the
    // memory the second one takes is its own and not reused from a freed column.
    std::unique_ptr<QWidget> warm;
    buildColumn(inputs, warm);
    std::unique_ptr<QWidget> column;
    const double before = Timings::residentMegabytes();
    QList<double> runs{buildColumn(inputs, column)};
    const double memoryDelta = Timings::residentMegabytes() - before;
    for (qint64 run = 1; run < repeat; ++run) {
        column.reset();
        runs.append(buildColumn(inputs, column));
    }
    return {
        {QStringLiteral("cards"), inputs.size()},
        {QStringLiteral("ms_median"), Timings::median(runs)},
        {QStringLiteral("ms_p99"), Timings::percentile99(runs)},
        {QStringLiteral("kb_per_card"), memoryDelta * 1024 / double(inputs.size())},
    };
}

} // namespace BenchCommands
