// Long-connection frames as the platform sends them: a frame either decodes whole or not at
// all, a decoded frame survives its own encoding unchanged, and its encoding cut short by
// one byte (inside its last field) never decodes.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Feishu/FeishuFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QByteArray bytes = FuzzInput::bytes(data, size);
    const auto frame = FeishuFrame::decode(bytes);
    if (!frame)
        return 0;
    const QByteArray encoded = frame->encode();
    const auto again = FeishuFrame::decode(encoded);
    FuzzCheck::require(again.has_value() && *again == *frame, "a decoded frame does not survive its own encoding");
    FuzzCheck::require(!FeishuFrame::decode(encoded.chopped(1)), "a frame cut inside its last field decodes");
    return 0;
}
