#pragma once

#include "Browser/Sidebar/TagChoiceGrid.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QPushButton;

// The sheet that gives a tag an emoji (32 fixed emojis) or a colour (8 fixed presets):
// title, the tag, the painted grid, a clear button while the tag has a value, and "关闭".
// Every button reports once through selected(): a cell its value, the clear button
// nothing, "关闭" the value the sheet was opened with. The sheet never closes itself; its
// presenter stores the answer and closes it.
class TagChoiceSheet : public QDialog {
    Q_OBJECT
public:
    struct ColorPreset {
        QString name;
        QString hex; // six upper-case digits without "#", as stored
    };

    // In grid order. Five of them end with the variation selector U+FE0F, which is part of
    // the stored text.
    static const QList<QString> &emojis();
    static const QList<ColorPreset> &colorPresets();

    static TagChoiceSheet *emojiSheet(const QString &tag, const std::optional<QString> &currentEmoji,
                                      QWidget *parent = nullptr);
    static TagChoiceSheet *colorSheet(const QString &tag, const std::optional<QString> &currentColor,
                                      QWidget *parent = nullptr);

    TagChoiceGrid &grid() const { return *m_grid; }
    // None when the sheet was opened without a value.
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton &closeButton() const { return *m_closeButton; }

Q_SIGNALS:
    void selected(const std::optional<QString> &value);

private:
    struct Design {
        int width;
        QString title;
        QString clearText;
        TagChoiceGrid::Style style;
        TagChoiceGrid::Layout layout;
    };

    TagChoiceSheet(const Design &design, const QString &tag, QList<TagChoiceGrid::Cell> cells,
                   const std::optional<QString> &current, QWidget *parent);

    TagChoiceGrid *m_grid = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
