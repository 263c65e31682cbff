#pragma once

#include "Core/DetectedLink.h"

#include <QString>
#include <optional>

// The focus editor's link input: adding a link to the body or correcting one found in it.
// Links live only in the body; this keeps the typed text and which link is corrected.
class FocusLinkInput {
public:
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // The body text of the link being corrected; nothing while adding.
    const std::optional<QString> &editingSourceText() const { return m_editingSourceText; }
    bool isOpen() const { return m_open; }
    // The add button: opens or closes the row, nothing else.
    void toggleOpen() { m_open = !m_open; }

    bool canSave() const { return normalizedLinkText(m_text).has_value(); }
    // The body with the typed link stored: in place of the corrected link's first
    // occurrence, else appended on a line of its own. Nothing (input unchanged) when the
    // text is no usable link; otherwise the input empties and the correction ends.
    std::optional<QString> saveInto(const QString &body);
    void beginEditing(const DetectedLink &link);
    void reset();

    // The typed text trimmed, with "https://" in front when it holds no "://"; nothing
    // unless that parses as an http or https address with a host. The text is kept as
    // typed (QUrl only checks it): its rendering would lower-case the scheme and re-encode.
    static std::optional<QString> normalizedLinkText(const QString &typed);

private:
    QString m_text;
    std::optional<QString> m_editingSourceText;
    bool m_open = false;
};
