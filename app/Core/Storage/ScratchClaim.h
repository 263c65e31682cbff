#pragma once

#include <QString>

// Marks a scratch file or folder of this process (a temporary file, a partial archive, a
// backup's work folder) as in use for as long as the claim lives, so that the start-up
// removal of leftovers never takes one away from work still running in this process.
// Scratch names carry a random part, so the bare name is the key.
class ScratchClaim {
public:
    explicit ScratchClaim(QString name);
    ~ScratchClaim();
    ScratchClaim(const ScratchClaim &) = delete;
    ScratchClaim &operator=(const ScratchClaim &) = delete;

    // Whether a living claim of this process holds `name`.
    static bool isClaimed(const QString &name);
    // Whether a living claim holds a name that begins with `prefix`.
    static bool isAnyClaimed(const QString &prefix);

private:
    QString m_name;
};
