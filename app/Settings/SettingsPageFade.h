#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// The cross-fade between two pages of the settings sheet, drawn without a graphics effect: a
// snapshot of the page left is painted over the page now shown with a falling opacity, so
// the new page shows through as the old one fades. The pointer passes through it, so the new
// page takes input at once. Hidden and holding no snapshot while nothing fades.
class SettingsPageFade : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPageFade(QWidget *parent);

    // Covers `area` of the parent with `snapshot` and fades it out; a fade still running is
    // replaced.
    void start(const QPixmap &snapshot, const QRect &area);
    bool isFading() const;
    // The opacity the snapshot is painted with now.
    qreal opacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finish();

    QPixmap m_snapshot;
    QVariantAnimation *m_animation;
};
