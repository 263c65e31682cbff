/*
 * Turns an extension, a stored name or a link into what the user sees. Symbol and colour come from
 * one table of extension groups, searched by groupOf(), with a general default where no group
 * matches or the group leaves that field empty. Names are picked by falling through candidates
 * until one has text to show. The tables are built on first use and only read afterwards, so calls
 * share no changing state.
 */
#include "Core/AttachmentNamingKit.h"

#include "Core/Extensions/PathKit.h"

#include <QHash>
#include <QLocale>

namespace AttachmentNamingKit {
namespace {

struct ExtensionGroup {
    QStringList extensions;
    QString icon; // empty: the group has no own symbol
    QString colorHex; // empty: the group has no own colour
};

const QList<ExtensionGroup> &extensionGroups()
{
    // An extension belongs in one group only, since the search stops at the first hit. Entries are
    // lower case, and the audio group takes the same list that isAudioFile() tests.
    static const QList<ExtensionGroup> groups{
        {{"pdf"}, "doc.richtext", "#FF4D4F"},
        {{"doc", "docx"}, "doc.text", "#2F54EB"},
        {{"xls", "xlsx", "csv"}, "tablecells", "#52C41A"},
        {{"ppt", "pptx"}, "rectangle.on.rectangle", "#FA8C16"},
        {{"xmind"}, "brain.head.profile", {}},
        {{"zip", "rar", "7z"}, "archivebox", "#722ED1"},
        {audioExtensions(), "waveform", "#EB2F96"},
        {{"mp4", "mov", "m4v"}, "play.rectangle", "#13C2C2"},
        {{"html", "htm"}, {}, "#FA541C"},
        {{"md", "txt", "rtf"}, "doc.plaintext", "#8C8C8C"},
        {{"json", "yaml", "yml"}, {}, "#1677FF"},
    };
    return groups;
}

const ExtensionGroup *groupOf(const QString &extension)
{
    for (const ExtensionGroup &group : extensionGroups()) {
        if (group.extensions.contains(extension))
            return &group;
    }
    return nullptr;
}

// Treats an empty text like an absent one, so callers need a single test before moving on to their
// next candidate.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

} // namespace

const QStringList &audioExtensions()
{
    static const QStringList extensions{"mp3", "wav", "m4a", "aac", "ogg"};
    return extensions;
}

std::optional<QString> fileSizeLabel(qint64 bytes)
{
    if (bytes <= 0)
        return std::nullopt;
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString fileIcon(const QString &extension)
{
    const ExtensionGroup *group = groupOf(extension);
    // A missing group and an empty symbol both end in the default: "json" is in the table and
    // still gets "doc".
    return group && !group->icon.isEmpty() ? group->icon : QStringLiteral("doc");
}

QString typeColorHex(const QString &extension)
{
    const ExtensionGroup *group = groupOf(extension.toLower());
    return group && !group->colorHex.isEmpty() ? group->colorHex : QStringLiteral("#8C8C8C");
}

bool isAudioFile(const QString &storedName)
{
    return audioExtensions().contains(PathKit::pathExtension(storedName).toLower());
}

QString displayName(const QString &storedName, const std::optional<QString> &originalName)
{
    if (const auto original = nonEmpty(originalName)) {
        const QString stem = PathKit::deletingPathExtension(*original);
        // If removing the extension leaves nothing, the whole original name is shown;
        // audioDisplayName() moves on to its next candidate instead.
        return stem.isEmpty() ? *original : stem;
    }
    const QString extension = PathKit::pathExtension(storedName).toUpper();
    return extension.isEmpty() ? QStringLiteral("文件") : extension + QStringLiteral(" 文件");
}

QString audioDisplayName(const QString &storedName, const std::optional<QString> &description, bool hasTranscript,
                         const std::optional<QString> &originalName)
{
    if (const auto text = nonEmpty(description))
        return *text;
    if (const auto original = nonEmpty(originalName)) {
        // A name that is only an extension (".m4a") leaves nothing to show and falls through.
        const qsizetype dot = original->lastIndexOf(u'.');
        // Cuts at the last dot only: "a.b.m4a" gives "a.b".
        const QString stem = dot >= 0 ? original->left(dot) : *original;
        if (!stem.isEmpty())
            return stem;
    }
    if (hasTranscript)
        return QStringLiteral("录音");
    return displayName(storedName);
}

QString suggestedDownloadName(const QString &storedName, const QString &title)
{
    // The title "A：1/2" for a file stored as "x.m4a" becomes "A-1-2.m4a".
    QString base = title;
    base.replace(QStringLiteral("："), QStringLiteral("-"));
    base.replace(u'/', u'-');
    base.replace(u':', u'-');
    if (base.isEmpty())
        return storedName;
    const QString extension = PathKit::pathExtension(storedName);
    return extension.isEmpty() ? base : base + u'.' + extension;
}

QString linkIcon(const QUrl &url)
{
    const QString address = url.toString(QUrl::FullyEncoded).toLower();
    // The words match anywhere in the lower-cased address, path and query included. They are tried
    // before the article host, so an article link that contains "video" gets the play symbol.
    for (const char *word : {"youtube", "bilibili", "vimeo", "video"}) {
        if (address.contains(QLatin1String(word)))
            return QStringLiteral("play.rectangle");
    }
    if (address.contains(QString::fromUtf16(articleHost)))
        return QStringLiteral("newspaper");
    return QStringLiteral("link");
}

} // namespace AttachmentNamingKit
