#pragma once

#include <QString>
#include <optional>

// Which flat tag list, and so which tree, a tag row, a count or a drag belongs to: every
// user tag, the imported notes under "备忘录", or the personal column under "个人专栏".
enum class TagScope { all, notes, personalColumn };

namespace TagScopeKit {

// "all", "notes", "personalColumn".
QString rawValue(TagScope scope);
// The scope of exactly that text; nothing for any other ("All", "").
std::optional<TagScope> fromRawValue(const QString &text);

} // namespace TagScopeKit
