#pragma once

#include "Core/Yaml/YamlNode.h"

#include <QString>

// Writes a node tree as YAML text through libyaml's emitter, in the one form every file
// of the data root uses: block style, keys in the order the tree holds them, a list
// under a key at the key's own indentation, nested mappings indented by 2, empty lists
// and maps as [] and {}, lines of at most 80 columns where a text can be folded, line
// feeds, no document markers, and every character outside ASCII written as itself.
//
// A text (YamlNode::text) is written plain unless a YAML 1.1 reader would take the plain
// form for another type (then in single quotes); where libyaml cannot write a scalar in
// the requested style it falls back to single and then double quotes itself.
class YamlWriter {
public:
    // The document text, ending with a line feed. Throws YamlError when libyaml refuses.
    static QString write(const YamlNode &document);
};
