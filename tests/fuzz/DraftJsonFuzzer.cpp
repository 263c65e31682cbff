// A draft file of ".drafts" read as each draft record, as the draft store reads it: every
// record either decodes or throws DecodingError, and a record that decodes is written and
// read back unchanged.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/Drafts/AttachmentsSnapshot.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"

#include <QJsonDocument>

namespace {

template<typename Record>
void checkRecord(const QJsonObject &object)
{
    std::optional<Record> decoded;
    try {
        decoded = Record::fromJson(object);
    } catch (const DecodingError &) {
        return;
    }
    QByteArray file;
    try {
        file = QJsonDocument(decoded->toJson()).toJson(QJsonDocument::Indented);
    } catch (const ZaveloError &error) {
        FuzzCheck::fail(QStringLiteral("a decoded draft does not encode: ") + error.message());
    }
    const QJsonDocument reread = QJsonDocument::fromJson(file);
    FuzzCheck::require(reread.isObject(), "an encoded draft is no JSON object");
    try {
        FuzzCheck::require(Record::fromJson(reread.object()) == *decoded, "a draft changes when written and read");
    } catch (const DecodingError &error) {
        FuzzCheck::fail(QStringLiteral("an encoded draft does not decode: ") + error.message());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QJsonDocument document = QJsonDocument::fromJson(FuzzInput::bytes(data, size));
    if (!document.isObject())
        return 0;
    const QJsonObject object = document.object();
    checkRecord<DraftStore::QuickInputDraft>(object);
    checkRecord<DraftStore::FocusMemoDraft>(object);
    checkRecord<DraftStore::AttachmentsSnapshot>(object);
    checkRecord<Memo>(object);
    return 0;
}
