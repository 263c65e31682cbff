#pragma once

#include "DesignSystem/DSButton.h"

class DSMotion;

// The toolbar's settings button: the gear, with a small dot in the error colour at its
// top trailing corner while an update is ready to install; the dot fades in and out.
class SettingsToolbarButton : public DSButton {
    Q_OBJECT
public:
    static inline const QString name = QStringLiteral("zavelo.settings");

    explicit SettingsToolbarButton(QWidget *parent = nullptr);

    bool showsUpdateBadge() const { return m_updateAvailable; }
    void setUpdateAvailable(bool available);
    // How far the dot has faded in, 0 to 1.
    qreal badgeOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_updateAvailable = false;
    DSMotion *m_badge;
};
