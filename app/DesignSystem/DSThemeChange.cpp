#include "DesignSystem/DSThemeChange.h"

#include "DesignSystem/DSApplicationStyle.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace {

// When a follower runs in an announcement. A style sheet given to a widget makes Qt give it
// (and the widgets inside it) back the palettes they had when their sheets were last
// applied: every style sheet is in place before any palette is set.
enum class Stage { styleSheet, rest };

// Lives as a child of its widget, and so goes with it.
class ThemeFollower final : public QObject {
public:
    ThemeFollower(QWidget &widget, Stage stage, std::function<void()> apply)
        : QObject(&widget), m_widget(widget), m_stage(stage), m_made(++made), m_apply(std::move(apply))
    {
        all().insert(this);
    }
    ~ThemeFollower() override { all().remove(this); }

    void apply() const { m_apply(); }
    // Outer widgets first, so what they pass down reaches the inner ones before those take
    // their own colours; then in the order they were made, so a later colour for the same
    // part wins as it did.
    std::tuple<Stage, int, quint64> order() const
    {
        int depth = 0;
        for (const QWidget *up = m_widget.parentWidget(); up; up = up->parentWidget())
            ++depth;
        return {m_stage, depth, m_made};
    }

    static QSet<ThemeFollower *> &all()
    {
        static QSet<ThemeFollower *> followers;
        return followers;
    }

private:
    static inline quint64 made = 0;

    QWidget &m_widget;
    Stage m_stage;
    quint64 m_made;
    std::function<void()> m_apply;
};

void follow(QWidget &widget, Stage stage, std::function<void()> apply)
{
    apply();
    new ThemeFollower(widget, stage, std::move(apply));
}

} // namespace

namespace DSThemeChange {

void follow(QWidget &widget, std::function<void()> apply)
{
    ::follow(widget, Stage::rest, std::move(apply));
}

void onChange(QWidget &widget, std::function<void()> apply)
{
    new ThemeFollower(widget, Stage::rest, std::move(apply));
}

void setColor(QWidget &widget, QPalette::ColorRole role, std::function<QColor()> color)
{
    follow(widget, [&widget, role, color = std::move(color)] {
        QPalette palette = widget.palette();
        palette.setColor(role, color());
        widget.setPalette(palette);
    });
}

void setStyleSheet(QWidget &widget, std::function<QString()> sheet)
{
    ::follow(widget, Stage::styleSheet, [&widget, sheet = std::move(sheet)] { widget.setStyleSheet(sheet()); });
}

void announce()
{
    DSApplicationStyle::applyTheme();
    // The style sheets that name no colour keep the palettes they were applied over.
    for (QWidget *widget : QApplication::allWidgets())
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(widget->styleSheet());
    QList<std::pair<std::tuple<Stage, int, quint64>, QPointer<ThemeFollower>>> followers;
    for (ThemeFollower *follower : std::as_const(ThemeFollower::all()))
        followers.append({follower->order(), follower});
    std::sort(followers.begin(), followers.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // A follower may make or remove widgets, and with them followers.
    for (const auto &[order, follower] : std::as_const(followers))
        if (follower)
            follower->apply();
    for (QWidget *window : QApplication::topLevelWidgets())
        window->update();
}

} // namespace DSThemeChange
