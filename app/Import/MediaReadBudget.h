#pragma once

#include <QString>
#include <QtGlobal>

// How much media one import run may bring into memory: no single file above the file
// limit, and no more than the run limit in all. A refused file counts as missing; each
// kind of refusal is logged once per run.
class MediaReadBudget {
public:
    struct Limits {
        qint64 perFile = qint64(256) << 20;
        qint64 perRun = qint64(4) << 30;
    };

    explicit MediaReadBudget(Limits limits);
    MediaReadBudget() : MediaReadBudget(Limits{}) {}

    // Takes `size` bytes from the budget when the file may be read. Once the run limit is
    // reached, every later file is refused too.
    bool admit(qint64 size);

private:
    Limits m_limits;
    qint64 m_spent = 0;
    bool m_exhausted = false;
    bool m_loggedFileLimit = false;
};
