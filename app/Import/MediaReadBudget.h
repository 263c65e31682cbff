#pragma once

#include <QString>
#include <QtGlobal>

// How much media one import run may bring into memory: no single file above the file
// limit, and no more than the run limit in all. A file the budget refuses is not read
// whole: the import copies it to its place in pieces (at most `piece` bytes in memory at
// a time), and each kind of refusal is logged once per run.
class MediaReadBudget {
public:
    struct Limits {
        qint64 perFile = qint64(256) << 20;
        qint64 perRun = qint64(4) << 30;
        qint64 piece = qint64(1) << 20;
    };

    explicit MediaReadBudget(Limits limits);
    MediaReadBudget() : MediaReadBudget(Limits{}) {}

    const Limits &limits() const { return m_limits; }

    // Takes `size` bytes from the budget when the file may be read whole. Once the run
    // limit is reached, every later file is refused too.
    bool admit(qint64 size);

private:
    Limits m_limits;
    qint64 m_spent = 0;
    bool m_exhausted = false;
    bool m_loggedFileLimit = false;
};
