#pragma once

#include "Core/Models/Memo.h"

#include <QByteArrayView>
#include <optional>

// Reads a memo file of the form this application writes straight from its bytes, without
// the general YAML reader: "---" alone on the first line, then only the header's known
// keys, each once and at the start of its line, holding a one-line text (plain or in single
// quotes), a plain whole number, true or false, or a list of such texts written "- item"
// line by line; "---" alone again, then the body. Anything else (another key, a comment, a
// nested map, a text in double quotes or over several lines, a form YAML could read another
// way, bytes that are not UTF-8) is not read here: such a file goes to
// MemoFrontmatterParser, which gives the same memo for every file read here.
namespace UsualMemoFile {

// The memo of the file, numbered `seqNumber`, or nothing when the file is not of the usual
// form.
std::optional<Memo> read(QByteArrayView file, int seqNumber);

} // namespace UsualMemoFile
