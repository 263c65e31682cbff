#pragma once

#include <QString>
#include <functional>

// Where the user chose, in a save panel, to save a file: the answer the code that writes the
// file gets. That code calls saved() once the file is written there, on the main thread, even
// after the panel has gone; only then does the panel open in that folder the next time. A write
// that fails, or never comes, leaves the panel where it was.
class SaveTarget {
public:
    explicit SaveTarget(QString path, std::function<void()> onSaved = {});

    const QString &path() const { return m_path; }
    void saved() const;

private:
    QString m_path;
    std::function<void()> m_onSaved;
};
