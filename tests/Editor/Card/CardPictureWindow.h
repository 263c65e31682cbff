#pragma once

#include "Core/Extensions/TimerKit.h"
#include "DesignSystem/DS.h"
#include "Editor/Card/MemoCardView.h"

#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// A window the colour of the feed holding one card at the feed's width, for the pictures the
// card tests take in both themes.
class CardPictureWindow {
public:
    static constexpr int width = 560;

    CardPictureWindow(const MemoCardInputs &inputs, TimerKit::Scheduler scheduler)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, DS::Colors::appBackground());
        window.setPalette(palette);
        m_layout = new QVBoxLayout(&window);
        m_layout->setContentsMargins(12, 12, 12, 12);
        card = new MemoCardView(inputs, &window, std::move(scheduler));
        m_layout->addWidget(card);
        m_layout->addStretch(1);
    }

    // Sizes the window to what the card asks for at its width, with `extraHeight` below.
    void fit(int extraHeight = 0)
    {
        const int height =
            m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width) : m_layout->totalSizeHint().height();
        window.resize(width, height + extraHeight);
    }

    // With ZAVELO_CARD_SCREENSHOTS set to a folder, saves the picture there as `name`.
    static void save(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("ZAVELO_CARD_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    QWidget window;
    MemoCardView *card = nullptr;

private:
    QVBoxLayout *m_layout = nullptr;
};
