#pragma once

#include "Editor/Card/MemoCardInputs.h"

#include <QWidget>
#include <functional>

// A card as the feed holds it: a widget that can be given the inputs of another row, so
// that the feed recycles cards instead of building one per memo. A card whose height for
// its width changes calls updateGeometry().
class MemoCardWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual const MemoCardInputs &inputs() const = 0;
    virtual void setInputs(const MemoCardInputs &inputs) = 0;
};

using MemoCardFactory = std::function<MemoCardWidget *(const MemoCardInputs &inputs, QWidget *parent)>;
