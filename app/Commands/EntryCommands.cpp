/*
 * Builds the menu actions once, in the constructor, and wires each to a const command that calls
 * out through functions handed in by the owner. The day, the list and the font sizes all live
 * behind those functions, so nothing here changes after construction. Both font commands meet in
 * one stepping routine that reads and writes the configuration through its binding.
 */
#include "Commands/EntryCommands.h"

#include <QAction>
#include <QKeySequence>
#include <algorithm>

namespace {
constexpr double minimumBodySize = 12;
constexpr double maximumBodySize = 24;
constexpr double minimumTagSize = 10;
constexpr double maximumTagSize = 20;
} // namespace

EntryCommands::EntryCommands(Timeline timeline, DisplayConfigBinding displayConfig, Clock now, QObject *parent)
    : QObject(parent), m_timeline(std::move(timeline)), m_displayConfig(std::move(displayConfig)), m_now(std::move(now))
{
    const QString today = QStringLiteral("跳到今天");
    // The same command gets two actions because addAction() gives each a single shortcut: Ctrl+N
    // here, Ctrl+D in the Go menu.
    m_newItemReplacement = addAction(today, QKeySequence(Qt::CTRL | Qt::Key_N), &EntryCommands::jumpToToday);
    m_goMenu = {
        addAction(today, QKeySequence(Qt::CTRL | Qt::Key_D), &EntryCommands::jumpToToday),
        addSeparator(),
        addAction(QStringLiteral("全部笔记"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), &EntryCommands::showAllMemos),
        addSeparator(),
        addAction(QStringLiteral("缩小字体"), QKeySequence(Qt::CTRL | Qt::Key_Minus), &EntryCommands::makeFontsSmaller),
        addAction(QStringLiteral("放大字体"), QKeySequence(Qt::CTRL | Qt::Key_Equal), &EntryCommands::makeFontsLarger),
    };
}

void EntryCommands::jumpToToday() const
{
    if (m_timeline.loadDay)
        m_timeline.loadDay(m_now());
}

void EntryCommands::showAllMemos() const
{
    if (m_timeline.loadAllMemos)
        m_timeline.loadAllMemos();
}

void EntryCommands::makeFontsSmaller() const
{
    changeFontSizes(-1);
}

void EntryCommands::makeFontsLarger() const
{
    changeFontSizes(+1);
}

void EntryCommands::changeFontSizes(double step) const
{
    // Only the bound in the direction of the step applies: a body size of 12.5 going down gives
    // max(11.5, 12) = 12, and 23.5 going up gives min(24.5, 24) = 24.
    const auto stepped = [step](double size, double minimum, double maximum) {
        return step < 0 ? std::max(size + step, minimum) : std::min(size + step, maximum);
    };
    DisplayConfig config = m_displayConfig.get();
    config.bodyFontSize = stepped(config.bodyFontSize, minimumBodySize, maximumBodySize);
    m_displayConfig.set(config);
    // Read afresh, so the second write starts from whatever the first one left stored and not from
    // the copy made before it.
    config = m_displayConfig.get();
    config.tagFontSize = stepped(config.tagFontSize, minimumTagSize, maximumTagSize);
    m_displayConfig.set(config);
}

QAction *EntryCommands::addAction(const QString &title, const QKeySequence &shortcut,
                                  void (EntryCommands::*command)() const)
{
    auto *action = new QAction(title, this);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
    return action;
}

QAction *EntryCommands::addSeparator()
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    return separator;
}
