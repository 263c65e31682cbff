// Pasted RTF reduced to plain text: any bytes give text or nothing. Small limits let the
// fuzzer reach the size and depth refusals with short inputs.
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Editor/Markdown/RtfPlainTextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QByteArray rtf = FuzzInput::bytes(data, size);
    (void)RtfPlainTextReader::plainText(rtf);
    RtfPlainTextReader::Limits small;
    small.maximumBytes = 512;
    small.maximumGroupDepth = 8;
    (void)RtfPlainTextReader::plainText(rtf, small);
    return 0;
}
