// One YAML text read as each settings record of "_config": every record either decodes or
// throws DecodingError, and a record that decodes is saved and loaded back unchanged (its
// secrets aside, which are never written to the file).
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "AI/Records/AIConfig.h"
#include "AI/Records/TTSConfig.h"
#include "Core/Extensions/DecodingError.h"
#include "Core/Feishu/Records/FeishuConfig.h"
#include "Core/Models/DisplayConfig.h"
#include "Core/Storage/TagConfig.h"
#include "Core/Yaml/YamlError.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"
#include "Import/Records/DedaoConfig.h"

#include <cmath>

namespace {

// The record as its file keeps it; a NaN size or speed is never equal to itself, so such
// records are compared by their written text instead.
DisplayConfig asStored(DisplayConfig config) { return config; }
bool holdsNaN(const DisplayConfig &config) { return std::isnan(config.tagFontSize) || std::isnan(config.bodyFontSize); }
TagConfig asStored(TagConfig config) { return config; }
bool holdsNaN(const TagConfig &) { return false; }
AIConfig asStored(AIConfig config)
{
    config.apiKey.clear();
    return config;
}
bool holdsNaN(const AIConfig &) { return false; }
TTSConfig asStored(TTSConfig config)
{
    config.appid.clear();
    config.apiKey.clear();
    return config;
}
bool holdsNaN(const TTSConfig &config) { return std::isnan(config.speedRatio); }
FeishuConfig asStored(FeishuConfig config)
{
    config.appSecret.clear();
    return config;
}
bool holdsNaN(const FeishuConfig &) { return false; }
DedaoConfig asStored(DedaoConfig config)
{
    config.apiKey.clear();
    return config;
}
bool holdsNaN(const DedaoConfig &) { return false; }

QString written(const YamlNode &node)
{
    try {
        return YamlWriter::write(node);
    } catch (const YamlError &error) {
        FuzzCheck::fail(QStringLiteral("a decoded record does not write: ") + error.message());
    }
}

template<typename Record>
void checkRecord(const YamlNode &document)
{
    Record decoded;
    try {
        decoded = Record::fromYaml(document);
    } catch (const DecodingError &) {
        return;
    }
    const QString text = written(decoded.toYaml());
    Record reloaded;
    try {
        reloaded = Record::fromYaml(YamlReader::read(text));
    } catch (const ZaveloError &error) {
        FuzzCheck::fail(QStringLiteral("a written record does not load: ") + error.message());
    }
    if (!holdsNaN(decoded))
        FuzzCheck::require(reloaded == asStored(decoded), "a record changes when saved and loaded");
    FuzzCheck::require(written(reloaded.toYaml()) == text, "saving a loaded record is not stable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const std::optional<YamlNode> parsed = FuzzInput::yamlDocument(data, size);
    if (!parsed)
        return 0;
    const YamlNode &document = *parsed;
    checkRecord<DisplayConfig>(document);
    checkRecord<TagConfig>(document);
    checkRecord<AIConfig>(document);
    checkRecord<TTSConfig>(document);
    checkRecord<FeishuConfig>(document);
    checkRecord<DedaoConfig>(document);
    return 0;
}
