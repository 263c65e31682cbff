#pragma once

// The two layouts of a memo image: the memo as its card shows it, or a minimal poster.
enum class MemoImageStyle { card, poster };
