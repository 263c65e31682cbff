#pragma once

#include <QString>
#include <QUrl>

// One web link found in a memo body. The range is in UTF-16 units of that body.
struct DetectedLink {
    QUrl url;             // as resolved: "www.example.com" becomes "http://www.example.com"
    QString title;        // short title for chips and cards
    QString sourceText;   // the characters recognised as the link, as typed
    qsizetype rangeLocation = 0;
    qsizetype rangeLength = 0;

    // The URL's absolute text.
    QString id() const;
    // The host with percent-escapes decoded, or the absolute text when there is no host.
    QString hostText() const;

    bool operator==(const DetectedLink &) const = default;
};
size_t qHash(const DetectedLink &link, size_t seed = 0);
