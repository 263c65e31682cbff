/*
 * Checks which addresses a diagram page may load: bundled resources, inline data and files inside
 * the pages folder. Web addresses, blobs and other files are refused.
 */
#include "Diagrams/Engine/MermaidRequestInterceptor.h"
#include "MermaidTestPages.h"

#include <gtest/gtest.h>

TEST(MermaidRequestInterceptorTest, AllowsOnlyBundledFilesAndInlineData)
{
    const struct { const char *url; bool allowed; } bundled[] = {
        {"qrc:/Mermaid/mermaid.min.js", true},
        {"data:image/svg+xml;charset=utf-8,%3Csvg%3E", true},
        {"https://example.com/tracker.png", false},
        {"http://127.0.0.1/x.js", false},
        {"file:///etc/passwd", false},
        {"blob:null/1234", false},
    };
    for (const auto &c : bundled)
        EXPECT_EQ(MermaidRequestInterceptor::isAllowed(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;

    // Pages from a folder on disk may read that folder and nothing beside it.
    MermaidTestPages pages;
    // Both refused paths begin with the folder's own text, so a plain prefix comparison would let
    // them through. The first climbs out by "..", the second is a sibling whose name merely starts
    // the same.
    const struct { QString path; bool allowed; } onDisk[] = {
        {pages.path() + QStringLiteral("/mermaid.html"), true},
        {pages.path() + QStringLiteral("/../secret.txt"), false},
        {pages.path() + QStringLiteral("-other/mermaid.html"), false},
    };
    for (const auto &c : onDisk)
        EXPECT_EQ(MermaidRequestInterceptor::isAllowed(QUrl::fromLocalFile(c.path)), c.allowed) << c.path.toStdString();
}
