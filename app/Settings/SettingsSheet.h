#pragma once

#include "Settings/SettingsTab.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>

class DSButton;
class DSTransitionOverlay;
class QStackedWidget;
class SettingsModel;
class SettingsTabBar;
class SettingsWheelGuard;

// The settings sheet: the tab bar over the chosen tab's page and a bottom bar with "完成".
// Built anew each opening over its own SettingsModel. Pages are built when first chosen;
// a tab without a page factory shows an empty scroll area. Escape and the window's close
// go through reject(), refused while a restore or an installation runs; a restore
// disables the content (alerts it opens stay usable). The keyboard focus starts on the page
// and stays on the pages as tabs are chosen (a tab clicked takes it to its page, also from
// "完成"): "完成" takes it by Tab alone. A wheel turned
// over a page scrolls it: its sliders, pickers and number fields take the wheel only with
// the keyboard focus.
class SettingsSheet : public QDialog {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(QWidget *parent)>;
    static constexpr QSize contentSize{560, 560};

    SettingsSheet(SettingsModel *model, QHash<SettingsTab, PageFactory> pages, QWidget *parent = nullptr);

    SettingsModel &model() { return *m_model; }
    SettingsTabBar *tabBar() const { return m_tabBar; }
    DSButton *doneButton() const { return m_done; }
    // The page of a tab; none before it was first chosen.
    QWidget *page(SettingsTab tab) const { return m_built.value(tab); }
    QWidget *currentPage() const;

    void reject() override;
    // "完成" and the content follow the restore and the installation.
    void updateEnabled();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTab(SettingsTab tab, bool animated);
    // The pages' area as it is drawn now, a fade under way included.
    QPixmap grabStack();

    SettingsModel *m_model;
    QHash<SettingsTab, PageFactory> m_factories;
    QHash<SettingsTab, QWidget *> m_built;
    SettingsTabBar *m_tabBar;
    QWidget *m_content;
    QStackedWidget *m_stack;
    QPointer<DSTransitionOverlay> m_fade;
    SettingsWheelGuard *m_wheelGuard;
    DSButton *m_done;
    bool m_appeared = false;
};
