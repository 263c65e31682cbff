// A day file of the earlier layout, as the migration reads it: any text either splits into
// the day's header and sections or is refused with the migration's error.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Storage/DataMigrator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const std::optional<QString> text = FuzzInput::fileText(data, size);
    if (!text)
        return 0;
    try {
        const DataMigrator::OldDay day = DataMigrator::parseOldFormat(*text);
        for (const DataMigrator::OldDay::Section &section : day.sections)
            FuzzCheck::require(text->contains(section.body), "a section's body is not part of the day file");
    } catch (const DataMigrator::MigrateError &) {
    }
    return 0;
}
