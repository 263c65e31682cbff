#pragma once

#include <QString>

class DSAlert;
class QAbstractButton;
class QWidget;

// The question before the changes of an edit are dropped: "放弃修改" drops them, "继续编辑"
// keeps them and is what Return and Escape answer. Window-modal over its parent, deleted once
// answered; the caller acts on the discard choice's click.
struct DiscardQuestion {
    DSAlert *alert = nullptr;
    QAbstractButton *discard = nullptr;

    static DiscardQuestion open(const QString &title, const QString &message, QWidget *parent);
};
