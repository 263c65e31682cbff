#pragma once

#include "Core/Feishu/FeishuLogRow.h"
#include "Core/Feishu/FeishuLogStore.h"
#include "Core/Feishu/FeishuLogView.h"
#include "support/HeldExecutor.h"
#include "support/MessageBoxAnswer.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <memory>

// The log page over a store of its own on a temporary root, at a fixed "now".
class FeishuLogViewTest : public ::testing::Test {
protected:
    const QDateTime now{QDate(2025, 3, 14), QTime(10, 0)};

    FeishuLogView &shownView(QSize size = QSize(640, 480))
    {
        view = std::make_unique<FeishuLogView>(
            store, [this] { return now; }, nullptr, &reads);
        view->resize(size);
        view->show();
        settle();
        return *view;
    }

    // Runs the page's reads of the log and shows what they found.
    void settle()
    {
        QCoreApplication::processEvents();
        reads.runAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void log(FeishuLogEntry::Direction direction, const QDateTime &at, const QString &text)
    {
        store.append(FeishuLogEntry::make(direction, at, text));
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const FeishuLogRow *row : view->rows())
            texts.append(row->textLabel()->text());
        return texts;
    }

    TempRoot root;
    FeishuLogStore store{DiskPaths(root.path())};
    HeldExecutor reads;
    std::unique_ptr<FeishuLogView> view;
};
