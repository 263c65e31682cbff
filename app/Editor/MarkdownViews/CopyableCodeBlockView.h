#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

// A fenced code block on screen: an optional language label, a copy button, and the code
// unwrapped in a sideways scroll area, on a rounded box. Copying shows a check mark for
// 1.2 seconds; each copy runs its own timer and the first to end clears the feedback.
class CopyableCodeBlockView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds feedbackDuration{1200};

    CopyableCodeBlockView(const QString &code, const std::optional<QString> &language, double baseFontSize,
                          TimerKit::Scheduler scheduler, QWidget *parent = nullptr);

    // Puts exactly the code on the clipboard and shows the feedback.
    void copyCode();
    bool isCopied() const { return m_copied; }

    QToolButton *copyButton() const { return m_copyButton; }
    QLabel *languageLabel() const { return m_languageLabel; } // none without a language
    QLabel *codeLabel() const { return m_codeLabel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setCopied(bool copied);
    void applyTheme();

    QString m_code;
    TimerKit::Scheduler m_scheduler;
    bool m_copied = false;
    QLabel *m_languageLabel = nullptr;
    QLabel *m_codeLabel = nullptr;
    QToolButton *m_copyButton = nullptr;
};
