#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The seal of an application folder: "share/zavelo/seal.json" lists every other file and
// folder (path, SHA-256, executable bit) and the id of the key that signed it;
// "share/zavelo/seal.sig" is the Ed25519 signature over seal.json's bytes.
class BundleSeal {
public:
    static inline const QString listPath = QStringLiteral("share/zavelo/seal.json");
    static inline const QString signaturePath = QStringLiteral("share/zavelo/seal.sig");

    enum class Kind { file, folder, other };
    struct Entry {
        QString path;
        Kind kind = Kind::other;
        QString sha256;
        bool executable = false;
        bool operator==(const Entry &other) const = default;
    };

    // Everything in the folder but the two seal files, walked without following links,
    // sorted by path. Throws FileError.
    static QList<Entry> survey(const QString &bundlePath);
    // The seal list's bytes for these entries and key.
    static QByteArray describe(const QList<Entry> &entries, const QString &keyId);
    // Throws DecodingError.
    static QList<Entry> entriesOf(const QByteArray &list);
    // Seals the folder with the private key (PEM). Throws ZaveloError.
    static void seal(const QString &bundlePath, const QByteArray &privatePem);
};
