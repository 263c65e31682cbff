#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Models/MemoFrontmatter.h"

// The memo file form: "---", the YAML header, "---", one empty line, the Markdown body.
namespace MemoFrontmatterParser {

struct ParsedMemo {
    MemoFrontmatter frontmatter;
    QString body;
    // Header keys given more than once (at any depth), each named once. The last value of
    // such a key is read; the next save keeps only that one.
    QStringList duplicateKeys{};
};

class ParseError : public ZaveloError {
public:
    enum class Kind { yamlDecode, missingFrontmatter, unclosedFrontmatter };

    static ParseError yamlDecode(const QString &decoderMessage);
    static ParseError missingFrontmatter();
    static ParseError unclosedFrontmatter();

    Kind kind() const { return m_kind; }
    // For yamlDecode: the YAML decoder's description of what went wrong.
    const QString &decoderMessage() const { return m_decoderMessage; }

    bool operator==(const ParseError &other) const
    {
        return m_kind == other.m_kind && m_decoderMessage == other.m_decoderMessage;
    }

private:
    ParseError(Kind kind, QString decoderMessage);
    Kind m_kind;
    QString m_decoderMessage;
};

// Header and body of a memo file text. Throws ParseError.
ParsedMemo parse(const QString &text);
// The complete file text. Throws the YAML writer's error unchanged.
QString serialize(const MemoFrontmatter &frontmatter, const QString &body);

} // namespace MemoFrontmatterParser
