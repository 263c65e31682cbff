#pragma once

#include "Editor/MarkdownViews/PlainLabel.h"

// The heading of one section of the focus editor's inspector: 11 points, semibold, in the
// theme's tertiary text colour.
class FocusSectionTitle : public PlainLabel {
    Q_OBJECT
public:
    explicit FocusSectionTitle(const QString &title, QWidget *parent = nullptr);
};
