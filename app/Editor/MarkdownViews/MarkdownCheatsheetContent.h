#pragma once

#include <QList>
#include <QString>

// What the Markdown cheatsheet teaches: sixteen syntax items in rows of two, and eleven
// worked examples whose snippets can be inserted.
namespace MarkdownCheatsheetContent {

struct QuickItem {
    QString syntax;
    QString effect;
};

struct Example {
    QString id;
    QString title;
    QString snippet;
    QString note;
};

const QList<QuickItem> &quickItems();
// The quick items in rows of two, in order.
QList<QList<QuickItem>> quickRows();
const QList<Example> &examples();

} // namespace MarkdownCheatsheetContent
