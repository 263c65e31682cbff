#pragma once

#include "AI/Reviews/ReviewActions.h"

#include <QDate>
#include <QObject>
#include <optional>

// The state of the sidebar's AI review launcher: the button's label, the popup with the
// period (a month, or a year in annual mode) and the styles, and the busy state of the
// run it started. The chosen period and mode last as long as the sidebar. Main thread.
class ReviewLauncherModel : public QObject {
    Q_OBJECT
public:
    enum class ButtonState { generating, annualReady, monthlyReady, notConfigured };

    // `today` gives the period the launcher starts at.
    explicit ReviewLauncherModel(const QDate &today, QObject *parent = nullptr);

    // The actions runs start through; ReviewActions::shared() when none are set. Without
    // any, style clicks start nothing.
    void setActions(ReviewActions *actions) { m_actions = actions; }

    bool isAIConfigured() const { return m_aiConfigured; }
    void setAIConfigured(bool configured);
    bool isGenerating() const { return m_run.has_value(); }
    bool isPopupShown() const { return m_popupShown; }
    bool isAnnualMode() const { return m_annualMode; }
    int year() const { return m_year; }
    int month() const { return m_month; }
    std::optional<ReviewStyle> hoveredStyle() const { return m_hovered; }

    ButtonState buttonState() const;
    QString buttonText() const;
    QString buttonToolTip() const;
    // "2025年", or "2025年3月" in monthly mode.
    QString periodText() const;
    QList<ReviewStyle> offeredStyles() const { return ReviewStyleKit::offered(m_annualMode); }

    // The button: nothing without an AI configuration; cancels a running review; else opens
    // the popup.
    void clickButton();
    void dismissPopup();
    void toggleMode();
    void stepBack();
    void stepForward();
    void hoverStyle(ReviewStyle style);
    // The pointer left a style row: clears the hover only when it still names that row.
    void leaveStyle(ReviewStyle style);
    // A style row: closes the popup and starts the review of the chosen period.
    void pickStyle(ReviewStyle style);
    // A run ended (monthlySummaryCompleted): only the end of this launcher's current run
    // ends the busy state, not that of a run it cancelled.
    void runEnded(std::optional<ReviewRun> run);

Q_SIGNALS:
    void changed();

private:
    void setPopupShown(bool shown);
    ReviewActions *actions() const { return m_actions ? m_actions : ReviewActions::shared(); }

    ReviewActions *m_actions = nullptr;
    bool m_aiConfigured = false;
    bool m_popupShown = false;
    bool m_annualMode = false;
    int m_year;
    int m_month;
    std::optional<ReviewStyle> m_hovered;
    std::optional<ReviewRun> m_run;
};
