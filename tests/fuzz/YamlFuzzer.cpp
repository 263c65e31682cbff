// Any YAML text through the reader, every typed reading of the decoder, and the writer on
// what was read: reading either works or throws YamlError, typed readings either work or
// throw DecodingError, and every scalar's text and number survive being written.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlError.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <cmath>
#include <functional>

namespace {

// Swallows only DecodingError; another exception type leaves this function and the fuzz target
// uncaught, which ends the run. Each reading gets its own call, so one that throws does not keep
// the next ones from being tried.
template<typename Reading>
void tryReading(const Reading &reading)
{
    try {
        reading();
    } catch (const DecodingError &) {
    }
}

// Asks for each scalar key's value in every typed form, whatever it really holds, so for most keys
// some of these readings are expected to throw. A key that is itself a collection is skipped,
// since the decoder is asked by the key's text.
void decodeEveryKey(const YamlNode &mapping)
{
    const YamlDecoder decoder(mapping);
    for (const YamlNode::Entry &entry : mapping.entries()) {
        if (!entry.first.isScalar())
            continue;
        const QString &key = entry.first.scalarValue();
        (void)decoder.contains(key);
        tryReading([&] { (void)decoder.text(key); });
        tryReading([&] { (void)decoder.optionalInteger(key); });
        tryReading([&] { (void)decoder.optionalReal(key); });
        tryReading([&] { (void)decoder.optionalBoolean(key); });
        tryReading([&] { (void)decoder.optionalTextList(key); });
        tryReading([&] { (void)decoder.optionalTextMap(key); });
        tryReading([&] { (void)decoder.optionalMapping(key); });
        tryReading([&] { (void)decoder.optionalMappingList(key); });
        tryReading([&] { (void)decoder.optionalMappingEntries(key); });
    }
}

// Depth first, a mapping before what it holds. Keys are walked as well as values, because a YAML
// key may itself be a mapping or a sequence; a scalar matches neither branch and ends the
// recursion.
void visitMappings(const YamlNode &node, const std::function<void(const YamlNode &)> &visitor)
{
    if (node.isMapping()) {
        visitor(node);
        for (const YamlNode::Entry &entry : node.entries()) {
            visitMappings(entry.first, visitor);
            visitMappings(entry.second, visitor);
        }
    } else if (node.isSequence()) {
        for (const YamlNode &item : node.items())
            visitMappings(item, visitor);
    }
}

// The value of the one key of a document written from a mapping holding only `value`.
YamlNode writtenAndRead(const YamlNode &value)
{
    // A fixed text key around one value leaves the writer no collection key to refuse, so here a
    // YamlError is a failure, unlike when the whole document is written.
    YamlNode document = YamlNode::mapping();
    document.insert(QStringLiteral("k"), value);
    QString text;
    try {
        text = YamlWriter::write(document);
    } catch (const YamlError &error) {
        FuzzCheck::fail(QStringLiteral("a value read from YAML does not write: ") + error.message());
    }
    try {
        const YamlNode read = YamlReader::read(text);
        const YamlNode *written = read.isMapping() ? read.value(QStringLiteral("k")) : nullptr;
        FuzzCheck::require(written != nullptr, "a written mapping reads back without its key");
        // Returned by value, as the tree that was read ends with this block.
        return *written;
    } catch (const YamlError &error) {
        FuzzCheck::fail(QStringLiteral("written YAML does not read: ") + error.message());
    }
}

void checkScalar(const YamlNode &scalar)
{
    const QString &value = scalar.scalarValue();
    FuzzCheck::require(YamlScalarKit::isPlainNull(value)
                           == (YamlScalarKit::resolvePlain(value) == YamlScalarKit::ScalarType::null),
                       "isPlainNull disagrees with resolvePlain");

    // Only the text is compared: a value such as "null" or "12", written as a text, must come back
    // with the same characters.
    FuzzCheck::require(writtenAndRead(YamlNode::text(value)).scalarValue() == value,
                       "a text changes when written and read back");

    if (const std::optional<qint64> integer = YamlScalarKit::toInteger(value)) {
        // Numbers are compared, not spellings, and an empty second result fails too.
        FuzzCheck::require(YamlScalarKit::toInteger(YamlScalarKit::formatInteger(*integer)) == integer,
                           "an integer changes when formatted and read back");
    }
    // NaN is left out because it never equals itself; infinities stay in. The comparison is exact,
    // so 0.30000000000000004 coming back as 0.3 would fail, while -0.0 coming back as 0.0 passes.
    if (const std::optional<double> real = YamlScalarKit::toReal(value); real && !std::isnan(*real)) {
        const std::optional<double> again = YamlScalarKit::toReal(writtenAndRead(YamlNode::real(*real)).scalarValue());
        FuzzCheck::require(again == real, "a number changes when written and read back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const std::optional<YamlNode> parsed = FuzzInput::yamlDocument(data, size);
    if (!parsed)
        return 0;
    const YamlNode &document = *parsed;
    visitMappings(document, decodeEveryKey);
    document.visitScalars([](const YamlNode &scalar) {
        (void)scalar.scalarType();
        checkScalar(scalar);
    });
    // The result is not read back; this only checks that the writer finishes or throws YamlError
    // for the tree as a whole.
    try {
        (void)YamlWriter::write(document);
    } catch (const YamlError &) {
        // Trees read from YAML may hold what the writer refuses (keys that are collections).
    }
    return 0;
}
