#pragma once

#include <QFuture>
#include <QString>

// Synthesises speech for a text. The application provides the implementation
// (SpeechSeams), made per read-aloud from the speech settings.
class TTSService {
public:
    virtual ~TTSService() = default;

    // Finishes with the path of a temporary MP3 file the caller then owns, or fails with a
    // ZaveloError whose text is the reason shown to the user.
    virtual QFuture<QString> synthesizeLongText(const QString &text) = 0;
};
