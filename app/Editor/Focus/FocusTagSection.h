#pragma once

#include <QMap>
#include <QStringList>
#include <QWidget>

class DSButton;
class FocusTagChip;
class QHBoxLayout;
class QLineEdit;
class SidewaysScrollArea;

// The inspector's tag section: the heading "标签", the memo's visible tags as removable
// chips (in their own colour, else the accent colour) in one row that scrolls sideways, and
// the field with its plus button for adding one. It shows what it is told and reports what the user asks for.
class FocusTagSection : public QWidget {
    Q_OBJECT
public:
    explicit FocusTagSection(QWidget *parent = nullptr);

    void setTags(const QStringList &tags, const QMap<QString, QString> &tagColors, qreal fontSize);
    // The add field's text as the editor holds it; set without echo.
    void setNewTagText(const QString &text);

    QList<FocusTagChip *> chips() const;
    QLineEdit *addField() const { return m_field; }
    DSButton *addButton() const { return m_add; }
    SidewaysScrollArea *chipArea() const { return m_chipArea; }

    // The colour a chip of `tag` is drawn in: its own entry, else the accent colour.
    static QColor chipColor(const QString &tag, const QMap<QString, QString> &tagColors);

Q_SIGNALS:
    void newTagTextEdited(const QString &text);
    void addRequested();
    void removeRequested(const QString &tag);

private:
    // The chip of `tag`, `place`th in the row, held the focus on its cross as the row was made
    // anew of `made`.
    void passFocusOn(const QString &tag, int place, const QList<FocusTagChip *> &made);
    void refreshAddButton();

    QStringList m_tags;
    QMap<QString, QString> m_tagColors;
    qreal m_fontSize = 0;
    bool m_built = false;
    SidewaysScrollArea *m_chipArea;
    QWidget *m_chipRow;
    QHBoxLayout *m_chipLayout;
    QLineEdit *m_field;
    DSButton *m_add;
};
