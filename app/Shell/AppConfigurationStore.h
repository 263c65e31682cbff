#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/ConfigStore.h"
#include "Shell/AppConfiguration.h"
#include "Shell/SecretStore.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

class SecretQueue;

// Reads the configuration records at start and writes them back, keeping every secret in
// the secret store and out of the files. Nothing here waits: files are written through the
// configuration write line (ConfigStore) and the secret store is called on its own thread
// (SecretQueue), whose answers come back to the main thread.
//
// At start the files are read at once and the secrets follow. A secret a file still holds
// is moved into the store while the running configuration keeps it; the file's field is
// blanked only once the store has confirmed holding a value for it (it took the value and
// gives it back unchanged, or, for the Feishu and Dedao files, it already held one, which
// wins), and until then every save keeps that field of the file as it was. A field a file
// holds blank is read from the store: the answer arrives later (secretsArrived()), and until
// it has, a save leaves that secret of the store alone, so nothing is blanked unread.
//
// The AI key is kept with its scope, the provider and address it was given for
// (AIConfig::keyScope()), and is handed only to a record of that scope: where the record
// differs (a second root, a root restored without its settings, a record switched to another
// provider or address before the store answered) the key field stays empty
// and the stored key stays where it is until the user types one, or until the record is
// switched to that provider and address (withSecretsOfScope()). A key an older build kept
// without a scope is taken for the record of the root's own "ai-config.yaml", and kept for
// it from then on; a root without that file takes it for nothing and marks it so, lest a
// file saved there later claim it.
//
// A save hands the store only the secrets that changed since it last took or gave them,
// then writes every file. Failures are logged, and a file that could not be written for
// another reason than a restore's freeze is announced (saveFailed()). A changed secret the
// store has not taken is never lost without a word (there is no other place for it): the
// user is told when the store has not answered within a few seconds, when it refused the
// secret, and (at the next start, see unsavedAtQuit()) when a quit left it unsaved.
// Main thread only.
class AppConfigurationStore : public QObject {
    Q_OBJECT
public:
    static inline const QString aiFile = QStringLiteral("ai-config.yaml");
    static inline const QString ttsFile = QStringLiteral("tts-config.yaml");
    static inline const QString displayFile = QStringLiteral("display-config.yaml");
    static inline const QString feishuFile = QStringLiteral("feishu-config.yaml");
    static inline const QString dedaoFile = QStringLiteral("dedao-config.yaml");

    // A secret field of a record, its key in the record's file and the account that keeps
    // it; `scope`, when set, names what the record's secret is for, and a stored secret of
    // another scope is not the record's.
    template <typename Record>
    struct SecretField {
        QString account;
        QString key;
        QString Record::*member;
        QString (Record::*scope)() const = nullptr;
    };

    // The scope of a key an older build stored without one, found where no settings file
    // tells whose it is: it is handed to no record until the user types it again.
    static inline const QString unownedScope = QStringLiteral("unowned");

    // How long a changed secret may wait for the store before the user is told.
    static constexpr std::chrono::milliseconds silenceNoticeDelay{3000};

    AppConfigurationStore(ConfigStore files, SecretQueue &secrets, QObject *parent = nullptr,
                          TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler());

    // What the files hold (a missing or unreadable file gives its record's default), with
    // the secrets still in them; the store's secrets follow. Never fails.
    AppConfiguration loadAtStart();
    // `configuration` with the secrets the store has given since they were last asked for,
    // in the fields that still hold what they held at start (a value typed meanwhile stays)
    // of records still of the scope they were read for; a record switched to another scope
    // meanwhile leaves the secret kept for its own, as withSecretsOfScope() hands it. A secret
    // the store keeps for another scope is then filled in as withSecretsOfScope() does.
    AppConfiguration withArrivedSecrets(AppConfiguration configuration);
    // `configuration` with each secret the store keeps for another scope in the empty field
    // of a record that now has that scope (the user chose the provider and address the key
    // was saved for again); from then on the secret is that record's, as if read for it.
    AppConfiguration withSecretsOfScope(AppConfiguration configuration);
    // Queues the changed secrets into the store and every record into its file, with its
    // secret fields blank (or as the file holds them while the store has not confirmed
    // them). Returns at once; never fails.
    void saveAll(const AppConfiguration &configuration);

    // "保存设置失败：" and the reason.
    static QString saveFailureText(const QString &reason);

    // For quitting, once the secret queue has had its time: the accounts whose latest
    // change the store has not taken.
    QStringList unsavedAtQuit() const;
    // What the user reads about a changed secret: the store has not answered yet; it
    // refused it (`reason`); a quit left the `accounts` unsaved.
    static QString silenceText(const QString &account);
    static QString refusalText(const QString &account, const QString &reason);
    static QString unsavedAtQuitText(const QStringList &accounts);

Q_SIGNALS:
    // The store answered the start-up reads: withArrivedSecrets() gives the new values.
    void secretsArrived();
    // A file could not be written, for another reason than a restore's freeze.
    void saveFailed(const QString &message);
    // A changed secret is not stored yet, or was refused: `message` says which and why.
    void secretNotStored(const QString &message);

private:
    // What is known of one account of the store.
    struct AccountState {
        // The running configuration's value at start.
        QString startValue;
        // The start-up read has not answered and no write of the account came since.
        bool awaitingRead = false;
        // The read's answer with the scope it was read for, until withArrivedSecrets() takes it.
        std::optional<SecretStore::Secret> arrived;
        // What the store holds as far as this object knows: the value last handed to it
        // (answered or not) or read from it; nothing when unknown or the last write failed.
        std::optional<QString> known;
        // The scope `known` was handed or read for.
        QString knownScope;
        // The secret of another scope the store holds: the empty field leaves it alone, and
        // a record of its scope takes it.
        std::optional<SecretStore::Secret> withheld;
        // A secret the record's file still holds because the store has not confirmed one.
        QString keptInFile;
        // The latest change handed to the store, and the latest it answered (numbered in
        // the order queued); the user was told it waits for the store.
        quint64 latestWrite = 0;
        quint64 latestAnswered = 0;
        bool silenceTold = false;
    };
    // The writes the store has taken, as its thread records them: a quit asks before their
    // answers reach the main thread.
    class StoredWrites;

    // One record's file: its secret fields and the record last loaded or saved.
    template <typename Record>
    struct RecordFile {
        QString filename;
        QList<SecretField<Record>> fields;
        Record last;
        // The file was read at start: `last` is not the default standing in for it.
        bool loaded = false;
    };

    // The answer of the store about one account at start.
    struct StartAnswer {
        QString account;
        // The scope the record asked for.
        QString scope;
        // The value read (the empty text when there is none), when the store was asked for
        // it and could answer.
        std::optional<QString> read;
        // The secret stored for another scope: `read` is empty.
        std::optional<SecretStore::Secret> withheld;
        // The store now holds a value for the account: a copy in the file may go.
        bool holdsValue = false;
        // The file's secret was handed to the store.
        bool moved = false;
        // The store did not take the file's secret; why.
        std::optional<QString> moveFailure;
    };

    struct WriteAnswer {
        bool confirmed = false;
        QString failure;
    };

    enum class FileSecrets { movedFirst, storedFirst };

    // The record of the file, or its default; remembers which.
    template <typename Record>
    Record load(RecordFile<Record> &file);
    template <typename Record>
    void settleAtStart(RecordFile<Record> &file, FileSecrets order);
    template <typename Record>
    void takeStartAnswers(RecordFile<Record> &file, QFuture<QList<StartAnswer>> answered);
    template <typename Record>
    void save(RecordFile<Record> &file, const Record &record);
    template <typename Record>
    void writeFile(const RecordFile<Record> &file);
    template <typename Record>
    void takeArrived(const RecordFile<Record> &file, Record &record);
    template <typename Record>
    void takeWithheld(const RecordFile<Record> &file, Record &record);
    // Hands a changed secret of `file`'s record, or a secret of a changed scope, to the store.
    template <typename Record>
    void writeSecret(const RecordFile<Record> &file, const QString &account, const QString &value,
                     const QString &scope);
    // Once the store confirmed a secret that the file held, the file is rewritten without it.
    template <typename Record>
    void takeWriteAnswer(const RecordFile<Record> &file, const QString &account, const QString &value, quint64 write,
                         QFuture<WriteAnswer> answered);
    void watchFileWrite(const QString &filename, QFuture<void> written);

    // The account's value for a record of `scope`, the empty text when it has none; nothing
    // when the store failed. A value stored for another scope reads as the empty text, with
    // `answer.withheld`. One stored without a scope is the record's when `adoptsUnscoped`
    // (the root's settings file named the record) and is stored with its scope from then on;
    // otherwise it is marked unownedScope.
    static std::optional<QString> readForScope(SecretStore &store, const QString &account, const QString &scope,
                                               bool adoptsUnscoped, StartAnswer &answer);

    // Tells the user once the change `write` of `account` has waited too long.
    void noticeSilence(const QString &account, quint64 write);

    const ConfigStore m_files;
    SecretQueue &m_secrets;
    TimerKit::Scheduler m_scheduler;
    std::shared_ptr<StoredWrites> m_storedWrites;
    quint64 m_writesQueued = 0;
    QHash<QString, AccountState> m_accounts;
    RecordFile<AIConfig> m_ai;
    RecordFile<TTSConfig> m_tts;
    RecordFile<FeishuConfig> m_feishu;
    RecordFile<DedaoConfig> m_dedao;
};
