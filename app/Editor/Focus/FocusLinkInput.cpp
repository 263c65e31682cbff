/*
 * Checks typed text as a web link and works it into a body that is passed in and returned changed,
 * never stored here. beginEditing picks the text that saveInto will replace; reset drops that
 * choice but leaves the row's open state alone.
 */
#include "Editor/Focus/FocusLinkInput.h"

#include "Core/Extensions/TextKit.h"

#include <QUrl>

std::optional<QString> FocusLinkInput::normalizedLinkText(const QString &typed)
{
    QString text = TextKit::trimWhitespaceAndNewlines(typed);
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> FocusLinkInput::saveInto(const QString &body)
{
    const std::optional<QString> link = normalizedLinkText(m_text);
    if (!link)
        return std::nullopt;
    QString updated = body;
    // If the corrected link has since left the body, the search gives -1 and the new link is
    // appended, not lost.
    const qsizetype at =
        m_editingSourceText && !m_editingSourceText->isEmpty() ? body.indexOf(*m_editingSourceText) : -1;
    if (at >= 0)
        updated.replace(at, m_editingSourceText->size(), *link);
    else if (TextKit::isBlank(body))
        updated += *link;
    else
        updated += QLatin1Char('\n') + *link;
    reset();
    return updated;
}

void FocusLinkInput::beginEditing(const DetectedLink &link)
{
    m_editingSourceText = link.sourceText;
    m_text = link.url.toString(QUrl::FullyEncoded);
}

void FocusLinkInput::reset()
{
    m_text.clear();
    m_editingSourceText.reset();
}
