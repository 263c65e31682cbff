/*
 * Exercises the keychain store against a real secret service and looks at the outcome through
 * libsecret directly, so the store is not judged by its own word. Helpers plant an item as another
 * program would and list what an account holds. The fixture's tests are skipped unless a private
 * keyring is announced in the environment. Failure without a service is tried in a child process,
 * which the parent test starts with a dead bus address, and the last test maps libsecret errors to
 * kinds without any service.
 */
#include "Core/Storage/KeychainStore.h"
#include "Core/Extensions/TextKit.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

namespace {

// attributesOf spells the same service name as a literal; the two must stay equal, or the helpers
// would look at other items than the store does.
const QString testService = QStringLiteral("com.corvane.Zavelo.tests");

// What another program left under the same service and account, seen without the store.
struct PlantedItem {
    QString label;
    QMap<QString, QString> attributes;
};

// The schema is static because callers get a pointer to it. Zero initialization leaves the name
// after "note" null, which ends the attribute list.
const SecretSchema *foreignSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.example.OtherProgram";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {"note", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// The table keeps bare pointers and neither copies nor frees them, so the account bytes must
// outlive it. The caller drops the table with g_hash_table_unref.
GHashTable *attributesOf(const QByteArray &account, const char *note = nullptr)
{
    GHashTable *table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char *>("service"), const_cast<char *>("com.corvane.Zavelo.tests"));
    g_hash_table_insert(table, const_cast<char *>("account"), const_cast<char *>(account.constData()));
    // Without a note the table matches items whatever note they carry, which is what a search
    // needs.
    if (note)
        g_hash_table_insert(table, const_cast<char *>("note"), const_cast<char *>(note));
    return table;
}

// Stores raw bytes the way another program would, with a label and an extra attribute.
void plantForeignItem(const QString &account, const QByteArray &bytes, const char *contentType)
{
    // Held in a variable because the attribute table points into these bytes until it is released.
    const QByteArray accountBytes = account.toUtf8();
    GHashTable *attributes = attributesOf(accountBytes, "planted");
    // The length is passed along, so bytes that are not valid text can be planted too.
    SecretValue *value = secret_value_new(bytes.constData(), bytes.size(), contentType);
    GError *error = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(foreignSchema(), attributes, SECRET_COLLECTION_DEFAULT,
                                                              "elsewhere", value, nullptr, &error);
    // Both are released before the assertion, since a failing one returns from this function at
    // once. That return does not end the calling test.
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    ASSERT_TRUE(stored) << (error ? error->message : "");
}

// Every item of the account under the test service, whatever schema made it.
QList<PlantedItem> itemsOf(const QString &account)
{
    const QByteArray accountBytes = account.toUtf8();
    GHashTable *attributes = attributesOf(accountBytes);
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    // The null schema keeps the search from being narrowed to one program's items.
    // SECRET_SEARCH_ALL matters for the counts: without it at most one match comes back, and a
    // duplicate would go unseen. With no service the list is null, which the loop and the freeing
    // call below both accept, and the result is empty.
    GList *found = service ? secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error)
                           : nullptr;
    QList<PlantedItem> items;
    for (GList *node = found; node; node = node->next) {
        auto *item = static_cast<SecretItem *>(node->data);
        PlantedItem planted;
        // The label is a copy owned by the caller; it is freed once QString has taken its own.
        gchar *label = secret_item_get_label(item);
        planted.label = QString::fromUtf8(label);
        g_free(label);
        // The call hands over a reference to the table, given back after the loop has copied the
        // pairs.
        GHashTable *itemAttributes = secret_item_get_attributes(item);
        GHashTableIter iter;
        gpointer key = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iter, itemAttributes);
        while (g_hash_table_iter_next(&iter, &key, &value))
            planted.attributes.insert(QString::fromUtf8(static_cast<const char *>(key)),
                                      QString::fromUtf8(static_cast<const char *>(value)));
        g_hash_table_unref(itemAttributes);
        items.append(planted);
    }
    // Frees the list nodes and drops the reference held on each item.
    g_list_free_full(found, g_object_unref);
    if (service)
        g_object_unref(service);
    g_hash_table_unref(attributes);
    if (error)
        g_error_free(error);
    return items;
}

// Gives each test a store on the test service. A skip in SetUp keeps the test body from running,
// but the store member has been constructed by then.
class KeychainStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only a private keyring may be written: never the keyring of whoever runs the suite.
        if (qEnvironmentVariable("ZAVELO_TEST_SECRET_SERVICE") != QLatin1String("1"))
            GTEST_SKIP() << "runs inside scripts/with-secret-service.sh only";
    }

    // A fresh account per test, so no test sees another's items.
    QString freshAccount() const { return QStringLiteral("Zavelo.test.") + TextKit::newUuidText(); }

    KeychainStore store{testService};
};

TEST_F(KeychainStoreTest, StoresAndReadsBackTextExactly)
{
    // Each text would suffer from a different kind of tidying: the lone space and the trailing one
    // from trimming, the leading byte order mark from a decoder that strips it, the Chinese and
    // the emoji from a narrower encoding.
    const QStringList values = {
        QStringLiteral("sk-abc123"),
        QStringLiteral("密钥🔑 with inner  spaces "),
        QStringLiteral(" "),
        QStringLiteral("\uFEFFstarts with a byte order mark"),
    };
    for (const QString &value : values) {
        const QString account = freshAccount();
        EXPECT_TRUE(store.setString(value, account)) << value.toStdString();
        EXPECT_FALSE(store.lastError().has_value());
        EXPECT_EQ(store.string(account), std::optional<QString>(value)) << value.toStdString();
        // Counted outside the store, so a second item left behind by the write would show.
        EXPECT_EQ(itemsOf(account).size(), 1);
    }
}

// Deleting and writing empty text both ask for the item to be gone, so they succeed when it never
// existed.
TEST_F(KeychainStoreTest, AbsentAccountsReadAsNothingAndDeleteOrBlankWritesSucceed)
{
    const QString account = freshAccount();
    EXPECT_EQ(store.string(account), std::nullopt);
    EXPECT_FALSE(store.lastError().has_value()) << "a missing item is not a failure";
    EXPECT_TRUE(store.deleteItem(account));
    EXPECT_TRUE(store.setString(QString(), account));
    EXPECT_TRUE(itemsOf(account).isEmpty()) << "the empty text creates nothing";
}

// A second write must find the first item again instead of adding one beside it. Reading back
// alone would not show that, hence the count of items.
TEST_F(KeychainStoreTest, SecondWriteReplacesTheFirstAndEmptyTextRemovesTheItem)
{
    const QString account = freshAccount();
    ASSERT_TRUE(store.setString(QStringLiteral("first"), account));
    ASSERT_TRUE(store.setString(QStringLiteral("第二"), account));
    EXPECT_EQ(store.string(account), std::optional<QString>(QStringLiteral("第二")));
    EXPECT_EQ(itemsOf(account).size(), 1);

    // Empty text is not stored as an empty secret: the item itself goes, as the listing below
    // confirms.
    EXPECT_TRUE(store.setString(QString(), account));
    EXPECT_EQ(store.string(account), std::nullopt);
    EXPECT_TRUE(itemsOf(account).isEmpty());
}

// The new secret has to go into the existing item. Deleting it and storing a fresh one would also
// read back as "new", but would lose the label "elsewhere" and the note.
TEST_F(KeychainStoreTest, UpdatingAnItemMadeElsewhereKeepsItsLabelAndAttributes)
{
    const QString account = freshAccount();
    plantForeignItem(account, QByteArrayLiteral("old"), "text/plain");

    ASSERT_TRUE(store.setString(QStringLiteral("new"), account));

    const QList<PlantedItem> items = itemsOf(account);
    // Fatal on purpose: first() on an empty list is undefined, so the checks below need exactly
    // one item.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().label, QStringLiteral("elsewhere"));
    EXPECT_EQ(items.first().attributes.value(QStringLiteral("note")), QStringLiteral("planted"));
    EXPECT_EQ(store.string(account), std::optional<QString>(QStringLiteral("new")));
}

// An item keeps the scope it was stored for: a later write without one leaves it, a write
// with one replaces it, and an item made elsewhere gets it beside its own attributes.
TEST_F(KeychainStoreTest, AnItemKeepsTheScopeItWasStoredFor)
{
    using Entry = KeychainStore::Entry;
    const QString account = freshAccount();
    const QString custom = QStringLiteral("custom http://127.0.0.1:9");
    const QString openai = QStringLiteral("openai https://api.openai.com");
    // The scope goes through three writes: "custom" is stored with sk-1, stays when sk-2 is
    // written without one, and gives way to "openai" in the last write.
    ASSERT_TRUE(store.setString(QStringLiteral("sk-1"), account, custom));
    EXPECT_EQ(store.entry(account), (Entry{QStringLiteral("sk-1"), custom}));
    ASSERT_TRUE(store.setString(QStringLiteral("sk-2"), account));
    EXPECT_EQ(store.entry(account), (Entry{QStringLiteral("sk-2"), custom}));
    // The secret is the same as before and just the scope differs, so equal text must not make the
    // store skip the write.
    ASSERT_TRUE(store.setString(QStringLiteral("sk-2"), account, openai));
    EXPECT_EQ(store.entry(account), (Entry{QStringLiteral("sk-2"), openai}));
    EXPECT_EQ(itemsOf(account).size(), 1);

    const QString foreign = freshAccount();
    plantForeignItem(foreign, QByteArrayLiteral("old"), "text/plain");
    // An item planted without a scope still reads, with its scope left empty.
    EXPECT_EQ(store.entry(foreign), (Entry{QStringLiteral("old"), QString()}));
    ASSERT_TRUE(store.setString(QStringLiteral("new"), foreign, custom));
    const QList<PlantedItem> items = itemsOf(foreign);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().label, QStringLiteral("elsewhere"));
    EXPECT_EQ(items.first().attributes.value(QStringLiteral("note")), QStringLiteral("planted"));
    // Adding the scope must not disturb the attributes the item is found by.
    EXPECT_EQ(items.first().attributes.value(QStringLiteral("account")), foreign);
    EXPECT_EQ(store.entry(foreign), (Entry{QStringLiteral("new"), custom}));
}

TEST_F(KeychainStoreTest, BytesThatAreNotUtf8ReadAsNothing)
{
    const QString account = freshAccount();
    // The bytes 0xFF and 0xFE never occur in UTF-8. The explicit length of 3 keeps the count
    // independent of a terminator.
    plantForeignItem(account, QByteArray("\xff\xfe\xc3", 3), "application/octet-stream");

    EXPECT_EQ(store.string(account), std::nullopt);
    // An absent account also reads as nothing, but leaves no error; lastError is what tells the
    // two apart.
    ASSERT_TRUE(store.lastError().has_value());
    EXPECT_EQ(store.lastError()->kind(), KeychainStore::KeychainError::Kind::undecodable);
}

// Looks at the stored attributes themselves: a store that wrote and searched under other names
// would still read its own items back.
TEST_F(KeychainStoreTest, ItemsCarryTheServiceAndAccountAttributes)
{
    const QString account = freshAccount();
    ASSERT_TRUE(store.setString(QStringLiteral("v"), account));
    const QList<PlantedItem> items = itemsOf(account);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().attributes.value(QStringLiteral("service")), testService);
    EXPECT_EQ(items.first().attributes.value(QStringLiteral("account")), account);
}

// The half that runs in a child process whose session bus address leads nowhere.
TEST(KeychainStoreWithoutSecretService, ChildSideCallsFailAndSaySo)
{
    // In an ordinary run the service may well be there, so this half is skipped unless the parent
    // test has set the variable.
    if (qEnvironmentVariable("ZAVELO_KEYCHAIN_EXPECT_NO_SERVICE") != QLatin1String("1"))
        GTEST_SKIP() << "child half of CallsFailCleanlyWithoutFallback";
    KeychainStore store(testService);
    const QString account = QStringLiteral("Zavelo.aiAPIKey");

    EXPECT_EQ(store.string(account), std::nullopt);
    ASSERT_TRUE(store.lastError().has_value());
    EXPECT_EQ(store.lastError()->kind(), KeychainStore::KeychainError::Kind::serviceUnavailable);
    // The expected beginning says that the system keychain cannot be reached.
    EXPECT_TRUE(store.lastError()->message().startsWith(QStringLiteral("无法连接系统钥匙串")));

    EXPECT_FALSE(store.setString(QStringLiteral("sk-secret"), account));
    EXPECT_EQ(store.lastError()->kind(), KeychainStore::KeychainError::Kind::serviceUnavailable);
    // The message may be shown or logged, so the text being saved must not appear in it.
    EXPECT_FALSE(store.lastError()->message().contains(QStringLiteral("sk-secret")));
    // These two succeed for an absent account while the service answers. Here absence cannot be
    // established, so they have to report failure.
    EXPECT_FALSE(store.deleteItem(account));
    EXPECT_FALSE(store.setString(QString(), account));
}

// Runs the test above in a child process with its own environment. Libsecret shares one service
// object within a process, so changing the bus address here could come too late and would also
// disturb the other tests.
TEST(KeychainStoreWithoutSecretService, CallsFailCleanlyWithoutFallback)
{
    // Keeps a child from starting children of its own.
    if (qEnvironmentVariable("ZAVELO_KEYCHAIN_EXPECT_NO_SERVICE") == QLatin1String("1"))
        GTEST_SKIP() << "already the child";
    TempRoot home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZAVELO_KEYCHAIN_EXPECT_NO_SERVICE"), QStringLiteral("1"));
    // The socket path lies in the temporary folder and is never created, so connecting to it
    // fails.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    // The home and XDG folders all lead to the temporary folder, so that a secret written to a
    // file under one of them would be found at the end.
    for (const char *folder : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(folder), home.path());
    // D-Bus can start a session bus by way of an X11 display; removing it closes that route.
    environment.remove(QStringLiteral("DISPLAY"));

    QProcess child;
    child.setProcessEnvironment(environment);
    // Merged so that a failure below can print all the child said.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeychainStoreWithoutSecretService.ChildSideCallsFailAndSaySo")});
    // False as well when the child could not be started or ran past two minutes.
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is 0 for a skipped test or a filter that matches nothing too. This line proves
    // that the child half ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
    // Nothing fell back to a file of its own.
    EXPECT_TRUE(home.files().isEmpty()) << home.files().join(QLatin1Char(' ')).toStdString();
}

} // namespace

// What the user is told comes from the error libsecret gave: a prompt the user cancelled is
// no quit of the application, and a keyring with no collection says so (the errors as a
// gnome-keyring without a "login" keyring and a dismissed prompt return them).
TEST(KeychainErrorTest, SaysWhyFromTheServicesError)
{
    using Kind = KeychainStore::KeychainError::Kind;
    // The error belongs to its case and is freed at the end of that case's turn in the loop.
    struct Case {
        const char *label;
        GError *error;
        bool abandoned;
        bool storing;
        Kind kind;
    };
    // The error code alone does not settle the kind. The same cancelled error means
    // promptCancelled or abandoned depending on the abandoned flag, and the same unknown-method
    // error means noCollection while storing but failed otherwise.
    const Case cases[] = {
        {"prompt cancelled by the user", g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled"), false, true,
         Kind::promptCancelled},
        {"the store's own calls abandoned", g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled"), true,
         true, Kind::abandoned},
        {"no collection to store into",
         g_error_new_literal(G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                             "Object does not exist at path “/org/freedesktop/secrets/collection/login”"),
         false, true, Kind::noCollection},
        {"an unknown object outside a store",
         g_error_new_literal(G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "Object does not exist"), false, false,
         Kind::failed},
        {"locked", g_error_new_literal(SECRET_ERROR, SECRET_ERROR_IS_LOCKED, "locked"), false, true, Kind::locked},
        {"no service", g_error_new_literal(G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, "gone"), false, true,
         Kind::serviceUnavailable},
    };
    for (const Case &c : cases) {
        const auto error = KeychainStore::KeychainError::from(c.error, c.abandoned, c.storing);
        EXPECT_EQ(error.kind(), c.kind) << c.label;
        EXPECT_FALSE(error.message().isEmpty()) << c.label;
        g_error_free(c.error);
    }
    // Both kinds come from one libsecret error, so their texts must differ for the user to see
    // which happened.
    EXPECT_NE(KeychainStore::KeychainError(Kind::promptCancelled).message(),
              KeychainStore::KeychainError(Kind::abandoned).message());
}
