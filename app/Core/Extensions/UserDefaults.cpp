#include "Core/Extensions/UserDefaults.h"

namespace UserDefaults {

std::unique_ptr<QSettings> standard()
{
    return std::make_unique<QSettings>(organization, application);
}

} // namespace UserDefaults
