#pragma once

#include "Core/Models/DisplayConfig.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>

class QAction;

// The application's menu commands: the jump to today in place of the File menu's new-item
// command, and a "Go" menu with today, all notes and the day feed's font size. The window
// puts the actions into its menus; every item is always enabled.
class EntryCommands : public QObject {
    Q_OBJECT
public:
    // What the commands ask of the window's day view model.
    struct Timeline {
        std::function<void(const QDateTime &)> loadDay;
        std::function<void()> loadAllMemos;
    };
    // The application's display configuration, read and written in place.
    struct DisplayConfigBinding {
        std::function<DisplayConfig()> get;
        std::function<void(const DisplayConfig &)> set;
    };
    using Clock = std::function<QDateTime()>;

    static inline const QString goMenuTitle = QStringLiteral("Go");

    EntryCommands(Timeline timeline, DisplayConfigBinding displayConfig, Clock now = &QDateTime::currentDateTime,
                  QObject *parent = nullptr);

    // "跳到今天", Ctrl+N, for the File menu.
    QAction *newItemReplacement() const { return m_newItemReplacement; }
    // The "Go" menu in order; a separator is an action whose isSeparator() is true.
    const QList<QAction *> &goMenu() const { return m_goMenu; }

    void jumpToToday() const;
    void showAllMemos() const;
    // Body size one point down to at least 12, then tag size one point down to at least 10;
    // two writes through the binding, the body first. Fractions are kept.
    void makeFontsSmaller() const;
    // Body size one point up to at most 24, then tag size one point up to at most 20.
    void makeFontsLarger() const;

private:
    QAction *addAction(const QString &title, const QKeySequence &shortcut, void (EntryCommands::*command)() const);
    QAction *addSeparator();
    void changeFontSizes(double step) const;

    Timeline m_timeline;
    DisplayConfigBinding m_displayConfig;
    Clock m_now;
    QAction *m_newItemReplacement = nullptr;
    QList<QAction *> m_goMenu;
};
