/*
 * Checks two things in the real window under the application's own style: text from outside is
 * shown literally by the labels that display it, and a theme picked in the open settings sheet
 * repaints that sheet. The first test pushes an HTML page through the view models and reads it
 * back from the labels, then sweeps the widgets for labels left on automatic format. The second
 * compares pixels grabbed from the screen with the theme palettes, so it needs a shown window.
 */
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Settings/AppearanceTab.h"
#include "Settings/ColorThemeRow.h"
#include "Window/ContentView.h"
#include "WindowEndToEndFixture.h"
#include "support/ApplicationStyleScope.h"

#include <QLabel>
#include <QMessageBox>
#include <QScreen>

namespace {

// The window with the application's own style, as the application starts it.
class ApplicationStyleEndToEndTest : public WindowEndToEndTest {
protected:
    // As a member of the derived fixture it is built after the base fixture and destroyed before
    // it, so the style is in place before a test body calls showWindow().
    ApplicationStyleScope style;

    DayFeedView *feed() { return window().content()->findChild<DayFeedView *>(); }

    // Counts the paint events a widget receives.
    class PaintCounter : public QObject {
    public:
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            // Returning false lets the paint event go on to the widget; true would swallow it and
            // the widget would not draw itself.
            return false;
        }
    };
};

// Whether the label would lay its text out as HTML.
bool readsAsRichText(const QLabel *label)
{
    // Under AutoText QLabel decides by Qt::mightBeRichText(), so text such as "<html><body>..."
    // would be laid out as markup although nobody asked for it.
    return label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

} // namespace

TEST_F(ApplicationStyleEndToEndTest, LabelsThatShowOutsideTextShowItAsWritten)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NE(feed(), nullptr);
    // What an AI service behind a failing gateway answers, and what a file may be called.
    const QString page = QStringLiteral("<html><body><h1>502 Bad Gateway</h1><hr><center>nginx</center></body></html>");
    // Each row pairs the call that makes a text appear with a lookup of its label. The lookup is a
    // function because the alert's label can be found only after the error has been reported.
    const struct {
        const char *where;
        std::function<void(const QString &)> show;
        std::function<QLabel *()> label;
    } labels[] = {
        {"the composer's error line", [this](const QString &text) { feed()->composerModel().setAiError(text); },
         [this] { return feed()->composer()->errorLine(); }},
        {"the composer's status line",
         [this](const QString &text) { feed()->composerModel().setAiStatusMessage(text); },
         [this] { return feed()->composer()->statusText(); }},
        {"the window's error alert", [this](const QString &text) { app->viewModel().reportError(text); },
         [this]() -> QLabel * {
             // The object name is the one QMessageBox itself gives its informative text. Without
             // an alert the result is null and the ASSERT_NE below ends the test.
             auto *alert = window().findChild<QMessageBox *>();
             return alert ? alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")) : nullptr;
         }},
    };
    for (const auto &row : labels) {
        row.show(page);
        QCoreApplication::processEvents();
        QLabel *label = row.label();
        ASSERT_NE(label, nullptr) << row.where;
        waitUntil([label] { return label->isVisible(); }, row.where);
        EXPECT_EQ(label->text(), page) << row.where;
        EXPECT_FALSE(readsAsRichText(label)) << row.where;
    }
    // No label that has been shown is left to guess whether its text is HTML.
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *label = qobject_cast<QLabel *>(widget);
        // Qt polishes a widget before it is first shown, so this attribute leaves out labels that
        // were built but never displayed.
        if (label && label->testAttribute(Qt::WA_WState_Polished)) {
            EXPECT_NE(label->textFormat(), Qt::AutoText)
                << label->objectName().toStdString() << " " << label->text().left(40).toStdString();
        }
    }
}

TEST_F(ApplicationStyleEndToEndTest, AThemeChosenInTheSheetRecoloursTheSheetAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    auto *appearance = qobject_cast<AppearanceTab *>(sheet->page(SettingsTab::appearance));
    ASSERT_NE(appearance, nullptr);
    DSButton *done = sheet->doneButton();
    // A point of the button's fill, left of its text, as the window system shows it.
    const auto doneFillOnScreen = [&] {
        // Posted updates are delivered before the grab, otherwise the screen could still hold the
        // previous colours.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The grab covers the whole sheet, so the button's point is converted to sheet coordinates
        // first.
        const QPoint at = done->mapTo(sheet, QPoint(4, done->height() / 2));
        return sheet->screen()->grabWindow(sheet->winId()).toImage().pixelColor(at);
    };
    EXPECT_EQ(doneFillOnScreen(), DS::Theme(DS::Theme::morning).palette().accent);

    // Installed after the first grab, so the count covers just the repaints that follow the theme
    // click.
    PaintCounter counter;
    done->installEventFilter(&counter);
    appearance->themeRow(DS::Theme::ink)->click();
    EXPECT_EQ(DS::Theme::current(), DS::Theme::ink);
    EXPECT_EQ(doneFillOnScreen(), DS::Theme(DS::Theme::ink).palette().accent);
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(sheet->palette().color(QPalette::Highlight), DS::Theme(DS::Theme::ink).palette().accent);
    EXPECT_EQ(sheet->palette().color(QPalette::Window), DS::Theme(DS::Theme::ink).palette().appBackground);
}
