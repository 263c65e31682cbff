#include "Core/Markdown/MemoFrontmatterParser.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Yaml/YamlError.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

namespace MemoFrontmatterParser {

namespace {

const QString fence = QStringLiteral("---");

bool isFence(const QString &line)
{
    return TextKit::trimSpacesAndTabs(line) == fence;
}

bool holdsFenceLine(const QString &yaml)
{
    for (const QStringView line : QStringView(yaml).split(QLatin1Char('\n'))) {
        if (isFence(line.toString()))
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

ParsedMemo parse(const QString &text)
{
    // Only line feeds separate lines: a carriage return stays part of its line, so a
    // CRLF file has no "---" line at its start.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (!isFence(lines.first()))
        throw ParseError::missingFrontmatter();

    qsizetype closing = 1;
    while (closing < lines.size() && !isFence(lines.at(closing)))
        ++closing;
    if (closing == lines.size())
        throw ParseError::unclosedFrontmatter();

    qsizetype bodyStart = closing + 1;
    while (bodyStart < lines.size() && TextKit::trimSpacesAndTabs(lines.at(bodyStart)).isEmpty())
        ++bodyStart;

    ParsedMemo parsed;
    try {
        parsed.frontmatter = MemoFrontmatter::fromYaml(YamlReader::read(lines.mid(1, closing - 1).join(QLatin1Char('\n'))));
    } catch (const ZaveloError &error) {
        throw ParseError::yamlDecode(error.message());
    }
    parsed.body = lines.mid(bodyStart).join(QLatin1Char('\n'));
    return parsed;
}

QString serialize(const MemoFrontmatter &frontmatter, const QString &body)
{
    return fence + QLatin1Char('\n') + headerYaml(frontmatter) + fence + QStringLiteral("\n\n") + body;
}

} // namespace MemoFrontmatterParser
