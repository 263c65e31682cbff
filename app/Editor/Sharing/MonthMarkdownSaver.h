#pragma once

#include <QString>
#include <functional>

class QWidget;
class SaveFileChooser;

// Offers a month's Markdown file (MonthMarkdownExporter::render) in a save panel and writes
// it whole where the user chooses. The answer comes through `done` once the panel closed.
class MonthMarkdownSaver {
public:
    enum class Outcome { saved, cancelled, failed };
    struct Result {
        Outcome outcome = Outcome::cancelled;
        // The reason of a failed write, for "写入失败：" + reason.
        QString reason;
    };

    // A null chooser uses the shared one.
    static void save(QWidget *window, const QString &content, int year, int month,
                     std::function<void(const Result &result)> done, SaveFileChooser *chooser = nullptr);
};
