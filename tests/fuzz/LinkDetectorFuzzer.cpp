// Web links of a memo body: each lies inside the text, its source text is the text of its
// range, the links come in order of position, and each URL is reported once.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/LinkDetector.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QString text = FuzzInput::text(data, size);
    qsizetype previousStart = -1;
    QSet<QString> seen;
    for (const DetectedLink &link : LinkDetector::links(text)) {
        FuzzCheck::requireRangeWithin(link.rangeLocation, link.rangeLength, text.size(),
                                      "a link's range lies outside the text");
        FuzzCheck::require(text.mid(link.rangeLocation, link.rangeLength) == link.sourceText,
                           "a link's source text is not the text of its range");
        FuzzCheck::require(link.rangeLocation > previousStart, "links are not in order of position");
        FuzzCheck::require(!seen.contains(link.id()), "a link is reported twice");
        seen.insert(link.id());
        previousStart = link.rangeLocation;
        (void)link.hostText();
        (void)LinkDetector::title(link.url);
    }
    return 0;
}
