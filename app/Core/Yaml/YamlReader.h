#pragma once

#include "Core/Yaml/YamlNode.h"

#include <QString>

// Reads YAML text into a node tree through libyaml's event parser. Any well-formed YAML
// is accepted: block or flow style, every scalar style, comments, anchors and aliases
// (an alias reads as a copy of its anchored node).
class YamlReader {
public:
    // The document of `text`, or a null node when the text holds none (empty, blank or
    // only comments). Throws YamlError for malformed text, more than one document, an
    // unknown alias, or nesting or alias expansion beyond sane limits.
    static YamlNode read(const QString &text);
};
