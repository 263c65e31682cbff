#pragma once

// Loads Qt's own Chinese texts (qtbase_zh_CN), so that the transport failures the network
// clients pass on ("连接被拒绝", …) read in the application's language. Call once, after
// the application object exists. Returns false when the translation is not installed.
namespace QtTranslations {
bool install();
}
