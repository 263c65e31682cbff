/*
 * Shows the theme, font sizes and card display choices, and stores each change at once. Display
 * changes run through editDisplay(), which updates the settings model and then calls refresh(); a
 * theme click goes to the callback given at construction and then to refresh() as well. The
 * widgets are thus set again from stored values after each change, and the previews follow in the
 * same step. The panels have to be built before the signals are connected, because building them
 * creates the button groups.
 */
#include "Settings/AppearanceTab.h"

#include "Core/Extensions/UserDefaults.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "Settings/ColorThemeRow.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsModel.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

AppearanceTab::AppearanceTab(SettingsModel &model, std::function<void(DS::Theme)> chooseTheme, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_chooseTheme(std::move(chooseTheme))
{
    QVBoxLayout *layout = SettingsBlocks::tabColumn(*this, 16);
    layout->addWidget(themePanel());
    layout->addWidget(fontPanel());
    // The position of an option is its button id. Here 0 is descending and 1 ascending, which the
    // handler below and refresh() both rely on, so the order of the texts must not change alone.
    layout->addWidget(pickerPanel(QStringLiteral("期号顺序"), QStringLiteral("number"),
                                  {QStringLiteral("降序（从大到小）"), QStringLiteral("升序（从小到大）")}, m_order,
                                  QStringLiteral("点卡片右下角可查看「第 N 篇」：降序最新=总数，升序最新=1。")));
    layout->addWidget(pickerPanel(QStringLiteral("右下角默认显示"), QStringLiteral("text.alignright"),
                                  {QStringLiteral("字数"), QStringLiteral("篇数")}, m_corner, QString()));
    layout->addWidget(pickerPanel(
        QStringLiteral("链接展示"), QStringLiteral("link"),
        {QStringLiteral("正文内（链接色）"), QStringLiteral("下方胶囊（图标+域名）")}, m_links,
        QStringLiteral("正文里的 URL 默认渲染成可点击的链接色文字。切到胶囊模式，URL 会从正文挪到下方，"
                       "显示成图标+域名的紧凑卡片（不抓取网络）。")));
    layout->addStretch();

    // `idClicked` reports clicks only, so refresh() can check a button without causing another
    // edit.
    connect(m_order, &QButtonGroup::idClicked, this,
            [this](int id) { editDisplay([id](DisplayConfig &c) { c.seriesNumberAscending = id == 1; }); });
    connect(m_corner, &QButtonGroup::idClicked, this,
            [this](int id) { editDisplay([id](DisplayConfig &c) { c.defaultShowsSeriesNumber = id == 1; }); });
    connect(m_links, &QButtonGroup::idClicked, this, [this](int id) {
        editDisplay([id](DisplayConfig &c) { c.linkDisplayMode = id == 1 ? LinkDisplayMode::card : LinkDisplayMode::text; });
    });
    refresh();
}

// Returns the stored text unchecked, with "morning" standing in only when nothing is stored.
QString AppearanceTab::storedThemeText()
{
    return UserDefaults::standard()->value(DS::Theme::storageKey, QStringLiteral("morning")).toString();
}

// Null when no row carries the theme, so the caller has to check.
ColorThemeRow *AppearanceTab::themeRow(DS::Theme theme) const
{
    for (ColorThemeRow *row : m_themeRows)
        if (row->theme() == theme)
            return row;
    return nullptr;
}

QWidget *AppearanceTab::themePanel()
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(QStringLiteral("配色方案"), QStringLiteral("paintpalette"));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(4);
    for (DS::Theme theme : DS::Theme::allCases()) {
        auto *row = new ColorThemeRow(theme, panel);
        m_themeRows.append(row);
        rows->addWidget(row);
        // The callback has to store the theme before it returns, because refresh() marks the row
        // from the stored text and not from the click.
        connect(row, &QAbstractButton::clicked, this, [this, theme] {
            m_chooseTheme(theme);
            refresh();
        });
    }
    panel->content()->addLayout(rows);
    return panel;
}

QWidget *AppearanceTab::fontPanel()
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(QStringLiteral("字体大小"), QStringLiteral("textformat.size"));
    // The slider runs from 10 to 20 here and from 12 to 24 for the body text. Each handler changes
    // only its own size.
    m_tagSize = new SettingsBlocks::SliderRow(QStringLiteral("标签文字"), 10, 20, [this](double size) {
        editDisplay([size](DisplayConfig &c) { c.tagFontSize = size; });
    }, panel);
    m_bodySize = new SettingsBlocks::SliderRow(QStringLiteral("正文文字"), 12, 24, [this](double size) {
        editDisplay([size](DisplayConfig &c) { c.bodyFontSize = size; });
    }, panel);
    panel->content()->addWidget(m_tagSize);
    panel->content()->addWidget(m_bodySize);
    auto *preview = new QVBoxLayout;
    // Indented by the form's label width, so the samples line up with the controls above them.
    preview->setContentsMargins(SettingsBlocks::formLabelWidth, 2, 0, 0);
    preview->setSpacing(6);
    // Their fonts follow the configuration (refresh()).
    m_tagPreview = new SettingsBlocks::Label(QStringLiteral("标签 · 工作/生活/灵感"), QFont(), &DS::Colors::accent, panel);
    m_bodyPreview = new SettingsBlocks::Label(QStringLiteral("正文示例：写下此刻，或者从一张照片开始。"), QFont(),
                                              &DS::Colors::primaryText, panel);
    m_bodyPreview->setWordWrap(true);
    preview->addWidget(m_tagPreview);
    preview->addWidget(m_bodyPreview);
    panel->content()->addLayout(preview);
    return panel;
}

// `group` refers to the caller's member pointer, which is null until this call sets it. The group
// belongs to the tab, while the radio buttons belong to the panel.
QWidget *AppearanceTab::pickerPanel(const QString &title, const QString &symbol, const QStringList &options,
                                    QButtonGroup *&group, const QString &note)
{
    SettingsBlocks::Panel *panel = SettingsBlocks::panel(title, symbol);
    group = new QButtonGroup(this);
    group->setExclusive(true);
    auto *choices = new QVBoxLayout;
    choices->setSpacing(6);
    for (int i = 0; i < options.size(); ++i) {
        auto *option = new QRadioButton(options[i], panel);
        option->setFont(DS::Fonts::ui(13));
        option->setAccessibleDescription(title);
        group->addButton(option, i);
        choices->addWidget(option);
    }
    panel->content()->addLayout(choices);
    // An empty note adds no label, so the panel gets no blank line below its options.
    if (!note.isEmpty()) {
        auto *text = new SettingsBlocks::Label(note, DS::Fonts::ui(11), &DS::Colors::tertiaryText, panel);
        text->setWordWrap(true);
        text->setContentsMargins(0, 2, 0, 0);
        panel->content()->addWidget(text);
    }
    return panel;
}

// Edits a fresh copy of the whole configuration and hands it back, so settings outside the display
// part pass through unchanged.
void AppearanceTab::editDisplay(const std::function<void(DisplayConfig &)> &edit)
{
    AppConfiguration configuration = m_model.configuration();
    edit(configuration.displayConfig);
    m_model.setConfiguration(configuration);
    refresh();
}

void AppearanceTab::refresh()
{
    const QString stored = storedThemeText();
    // Compares texts rather than themes, so a stored text that matches no theme leaves every row
    // unmarked.
    for (ColorThemeRow *row : m_themeRows)
        row->setSelected(row->theme().rawValue() == stored);
    const DisplayConfig display = m_model.configuration().displayConfig;
    m_tagSize->setValue(display.tagFontSize);
    m_bodySize->setValue(display.bodyFontSize);
    m_tagPreview->setFont(DS::Fonts::ui(display.tagFontSize, QFont::Medium));
    m_bodyPreview->setFont(DS::Fonts::reading(display.bodyFontSize));
    const QFontMetrics bodyMetrics(m_bodyPreview->font());
    // Limits the sample to two lines plus 2 pixels: a line spacing of 20 gives 42. It is measured
    // after the new font is set, since the old one would give the wrong height.
    m_bodyPreview->setMaximumHeight(bodyMetrics.lineSpacing() * 2 + 2);
    // The group is exclusive, so checking one button releases the other.
    m_order->button(display.seriesNumberAscending ? 1 : 0)->setChecked(true);
    m_corner->button(display.defaultShowsSeriesNumber ? 1 : 0)->setChecked(true);
    m_links->button(display.linkDisplayMode == LinkDisplayMode::card ? 1 : 0)->setChecked(true);
    // Repaints the rows even where the selection stayed the same.
    for (ColorThemeRow *row : m_themeRows)
        row->update();
}
