#include "Core/Markdown/MemoFrontmatterParser.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Markdown/LineCursor.h"
#include "Core/Yaml/YamlError.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <QSet>

#include <algorithm>

namespace MemoFrontmatterParser {

namespace {

const QString fence = QStringLiteral("---");

bool isFence(QStringView line)
{
    return TextKit::trimmedView(line, TextKit::isSpaceOrTab) == fence;
}

bool isBlankLine(QStringView line)
{
    return TextKit::trimmedView(line, TextKit::isSpaceOrTab).isEmpty();
}

bool holdsFenceLine(const QString &yaml)
{
    for (const QStringView line : QStringView(yaml).split(QLatin1Char('\n'))) {
        if (isFence(line))
            return true;
    }
    return false;
}

// "---" standing alone between white space or line breaks: the only way a value can
// become a line of its own once the writer breaks or folds it.
bool holdsFenceWord(const QString &text)
{
    for (qsizetype at = text.indexOf(fence); at >= 0; at = text.indexOf(fence, at + 1)) {
        const qsizetype after = at + fence.size();
        const bool openBefore = at == 0 || text.at(at - 1).isSpace();
        const bool openAfter = after == text.size() || text.at(after).isSpace();
        if (openBefore && openAfter)
            return true;
    }
    return false;
}

// A multi-line value holding a "---" line, or a long one folded just before a final
// "---", would end the header early and leave the memo unreadable. Such values are
// written in double quotes instead: line breaks become "\n" escapes, and a double-quoted
// text is folded only past the line width, so none of its lines can be "---" alone.
QString headerYaml(const MemoFrontmatter &frontmatter)
{
    YamlNode header = frontmatter.toYaml();
    QString yaml = YamlWriter::write(header);
    if (!holdsFenceLine(yaml))
        return yaml;

    header.visitScalars([](YamlNode &scalar) {
        if (scalar.scalarType() == YamlScalarKit::ScalarType::text && holdsFenceWord(scalar.scalarValue()))
            scalar.setStyle(YamlNode::ScalarStyle::doubleQuoted);
    });
    yaml = YamlWriter::write(header);
    if (holdsFenceLine(yaml))
        throw YamlError(QStringLiteral("备忘录头部含有无法安全写入的“---”行"));
    return yaml;
}

} // namespace

ParseError::ParseError(Kind kind, QString decoderMessage)
    : ZaveloError(kind == Kind::yamlDecode           ? QStringLiteral("备忘录头部无法读取：%1").arg(decoderMessage)
                  : kind == Kind::missingFrontmatter ? QStringLiteral("备忘录文件开头缺少“---”分隔行")
                                                     : QStringLiteral("备忘录头部缺少结束的“---”分隔行")),
      m_kind(kind), m_decoderMessage(std::move(decoderMessage))
{
}

ParseError ParseError::yamlDecode(const QString &decoderMessage)
{
    return ParseError(Kind::yamlDecode, decoderMessage);
}

ParseError ParseError::missingFrontmatter()
{
    return ParseError(Kind::missingFrontmatter, QString());
}

ParseError ParseError::unclosedFrontmatter()
{
    return ParseError(Kind::unclosedFrontmatter, QString());
}

namespace {

// The scalar keys that some mapping of the document gives more than once.
void collectDuplicateKeys(const YamlNode &node, QStringList &duplicates)
{
    if (node.isSequence()) {
        for (const YamlNode &item : node.items())
            collectDuplicateKeys(item, duplicates);
        return;
    }
    if (!node.isMapping())
        return;
    QSet<QString> seen;
    for (const YamlNode::Entry &entry : node.entries()) {
        if (entry.first.isScalar()) {
            const QString &key = entry.first.scalarValue();
            if (seen.contains(key) && !duplicates.contains(key))
                duplicates.append(key);
            seen.insert(key);
        }
        collectDuplicateKeys(entry.second, duplicates);
    }
}

} // namespace

ParsedMemo parse(const QString &text)
{
    // A CRLF file has no "---" line at its start.
    LineCursor<QStringView> lines(text);
    if (!isFence(lines.line()))
        throw ParseError::missingFrontmatter();

    lines.next();
    const qsizetype headerStart = lines.start();
    while (!lines.atEnd() && !isFence(lines.line()))
        lines.next();
    if (lines.atEnd())
        throw ParseError::unclosedFrontmatter();
    // The lines between the fences, without the line feed that ends the last of them.
    const QString header = text.mid(headerStart, std::max<qsizetype>(0, lines.start() - 1 - headerStart));

    lines.next();
    while (!lines.atEnd() && isBlankLine(lines.line()))
        lines.next();

    ParsedMemo parsed;
    try {
        const YamlNode document = YamlReader::read(header);
        collectDuplicateKeys(document, parsed.duplicateKeys);
        parsed.frontmatter = MemoFrontmatter::fromYaml(document);
    } catch (const ZaveloError &error) {
        throw ParseError::yamlDecode(error.message());
    }
    if (!lines.atEnd())
        parsed.body = text.mid(lines.start());
    return parsed;
}

QString serialize(const MemoFrontmatter &frontmatter, const QString &body)
{
    return fence + QLatin1Char('\n') + headerYaml(frontmatter) + fence + QStringLiteral("\n\n") + body;
}

} // namespace MemoFrontmatterParser
