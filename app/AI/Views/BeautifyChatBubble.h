#pragma once

#include "AI/Views/BeautifyChatModel.h"

#include <QWidget>

class QLabel;

// One message of the rewrite chat: "你" and the text pushed to the right on the accent
// tint for the user, "AI" and the reply on the left otherwise.
class BeautifyChatBubble : public QWidget {
    Q_OBJECT
public:
    explicit BeautifyChatBubble(const BeautifyChatMessage &message, QWidget *parent = nullptr);

    QLabel *roleLabel() const { return m_role; }
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_role = nullptr;
    QLabel *m_text = nullptr;
};
