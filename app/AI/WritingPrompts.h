#pragma once

#include <QString>

// The fixed instructions of the writing assistant and of the memo rewrite, word for word.
namespace WritingPrompts {
QString organize();
QString polish();
QString expand();
QString summarize();
QString translate();
QString greeting();
QString rewrite();
} // namespace WritingPrompts
