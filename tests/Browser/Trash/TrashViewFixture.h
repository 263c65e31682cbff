#pragma once

#include "Browser/Trash/TrashBrowserView.h"
#include "Browser/Trash/TrashHoverButtons.h"
#include "Browser/Trash/TrashListView.h"
#include "Browser/Trash/TrashRowPainter.h"
#include "TrashBrowserFixture.h"
#include "support/MessageBoxAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <memory>

// The trash screen on a filled trash, shown at a fixed size.
class TrashViewTest : public TrashBrowserTest {
public:
    std::unique_ptr<TrashBrowserView> view;

    TrashBrowserView &shownView(QSize size = QSize(760, 560))
    {
        view = std::make_unique<TrashBrowserView>(setup());
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }

    // The shown row of the entry with that body and the middle of its selection mark; no row
    // when none shows the entry.
    std::pair<QWidget *, QPoint> markOf(const QString &body)
    {
        TrashListView *list = view->list();
        for (int row = 0; row < list->listModel().rowCount(); ++row) {
            const TrashListModel::Row &shown = list->listModel().row(row);
            if (shown.kind == TrashListModel::Row::Kind::entry && shown.entry->memo.body == body) {
                QWidget *shownRow = list->showRow(row);
                return {shownRow, shownRow ? TrashRowPainter::markRect(shownRow->rect()).center() : QPoint()};
            }
        }
        return {};
    }

    // Clicks the selection mark of the entry with that body.
    void clickMark(const QString &body)
    {
        const auto [row, mark] = markOf(body);
        ASSERT_NE(row, nullptr) << "no row for " << body.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, mark);
    }

    QString idOf(const QString &body) const
    {
        for (const DayStore::TrashEntry &entry : model->trashEntries()) {
            if (entry.memo.body == body)
                return entry.id();
        }
        return {};
    }
};
