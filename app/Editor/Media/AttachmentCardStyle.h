#pragma once

// The two sizes of an attachment card: compact in the memo card's grid, regular in the
// focus editor's cells.
enum class AttachmentCardStyle { compact, regular };

// The measures that depend on the style, in logical pixels.
struct AttachmentCardMetrics {
    int thumbnailSide;
    int fileCardHeight;
    int iconTileSide;
    int iconSymbolSize;
    int nameTextSize;

    static constexpr AttachmentCardMetrics of(AttachmentCardStyle style)
    {
        return style == AttachmentCardStyle::compact ? AttachmentCardMetrics{72, 52, 32, 20, 13}
                                                     : AttachmentCardMetrics{96, 60, 36, 24, 14};
    }

    // A file card is never wider.
    static constexpr int maxFileCardWidth = 280;
};
