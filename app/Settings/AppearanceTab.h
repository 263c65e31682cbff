#pragma once

#include "DesignSystem/DSTheme.h"

#include <QScrollArea>
#include <functional>

class ColorThemeRow;
class QButtonGroup;
class QLabel;
class SettingsModel;
namespace SettingsBlocks {
class SliderRow;
}

// The first settings tab: the colour theme, the two font sizes with their preview, the
// number order, what a card's corner shows, and how links show. Display changes go into
// the application's configuration at once (the sheet's debounced save writes them); a
// theme choice is stored at once through `chooseTheme`.
class AppearanceTab : public QScrollArea {
    Q_OBJECT
public:
    AppearanceTab(SettingsModel &model, std::function<void(DS::Theme)> chooseTheme, QWidget *parent = nullptr);

    // Shows the stored values again (after a change made anywhere).
    void refresh();

    ColorThemeRow *themeRow(DS::Theme theme) const;
    SettingsBlocks::SliderRow *tagSizeRow() const { return m_tagSize; }
    SettingsBlocks::SliderRow *bodySizeRow() const { return m_bodySize; }
    QButtonGroup *orderPicker() const { return m_order; }
    QButtonGroup *cornerPicker() const { return m_corner; }
    QButtonGroup *linkPicker() const { return m_links; }

    // The stored theme text; an unknown text marks no row.
    static QString storedThemeText();

private:
    QWidget *themePanel();
    QWidget *fontPanel();
    QWidget *pickerPanel(const QString &title, const QString &symbol, const QStringList &options,
                         QButtonGroup *&group, const QString &note);
    void editDisplay(const std::function<void(struct DisplayConfig &)> &edit);

    SettingsModel &m_model;
    std::function<void(DS::Theme)> m_chooseTheme;
    QList<ColorThemeRow *> m_themeRows;
    SettingsBlocks::SliderRow *m_tagSize = nullptr;
    SettingsBlocks::SliderRow *m_bodySize = nullptr;
    QLabel *m_tagPreview = nullptr;
    QLabel *m_bodyPreview = nullptr;
    QButtonGroup *m_order = nullptr;
    QButtonGroup *m_corner = nullptr;
    QButtonGroup *m_links = nullptr;
};
