/*
 * Reads, writes and deletes one text secret per account in the desktop's Secret Service, through
 * libsecret's blocking calls. The operations run inside recorded(), which clears m_lastError, lets
 * the steps throw KeychainError, and turns a throw into a stored error and a fallback result.
 * Inside it they connect, build an ItemQuery from service and account, and then search, store or
 * clear. The calls to the service share one cancellable, so abandonCalls() breaks off a running
 * operation and stops later ones at connecting.
 */
#include "Core/Storage/KeychainStore.h"

#include <QByteArray>
#include <QStringDecoder>
#include <libsecret/secret.h>
#include <memory>

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so an ErrorPtr made from an unset
// error never reaches g_error_free().
struct GErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SecretValueUnref {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
struct GHashTableUnref {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
// A search hands over the list with a reference to each item. Both are given back here, so an item
// taken from the list is good only while the list lives.
struct ItemListFree {
    void operator()(GList *items) const { g_list_free_full(items, g_object_unref); }
};

using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, GHashTableUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

using KeychainError = KeychainStore::KeychainError;

// What an item was stored for; an item made elsewhere or by an older build has none.
constexpr const char *scopeAttribute = "scope";

// Items are matched on "service" and "account" only, whoever created them.
const SecretSchema *itemSchema()
{
    // Built once, on first use, even when threads arrive together. The pointer handed out stays
    // valid from then on.
    static const SecretSchema schema = [] {
        // The zero-filled rest ends the attribute list: libsecret stops at the first entry without
        // a name.
        SecretSchema s{};
        s.name = "org.freedesktop.Secret.Generic";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {scopeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// The query attributes of one account; the strings must outlive the table.
class ItemQuery {
public:
    ItemQuery(const QString &service, const QString &account)
        : m_service(service.toUtf8()), m_account(account.toUtf8()),
          m_attributes(g_hash_table_new(g_str_hash, g_str_equal))
    {
        // g_hash_table_new() sets no free functions, so the table merely borrows these strings;
        // the values point into the buffers of the members.
        g_hash_table_insert(m_attributes.get(), const_cast<char *>("service"), m_service.data());
        g_hash_table_insert(m_attributes.get(), const_cast<char *>("account"), m_account.data());
    }
    GHashTable *attributes() const { return m_attributes.get(); }
    const char *label() const { return m_account.constData(); }

    // An item made from the query carries `scope` too.
    void addScope(const QByteArray &scope)
    {
        m_scope = scope;
        g_hash_table_insert(m_attributes.get(), const_cast<char *>(scopeAttribute), m_scope.data());
    }

private:
    // Declared ahead of m_attributes, the buffers are set up before the table and destroyed after
    // it.
    QByteArray m_service;
    QByteArray m_account;
    QByteArray m_scope;
    AttributesPtr m_attributes;
};

// Tells a service that cannot be reached, or does not answer in time, from one that answered with
// an error of its own.
bool isServiceGone(const GError *error)
{
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
            return true;
        default:
            return false;
        }
    }
    return error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CLOSED;
}

// Gathers the replies that can stand for an object that is not there: libsecret's own code and two
// D-Bus errors. from() asks only when storing, where the absent object is taken to be the
// collection to store in.
bool isMissingObject(const GError *error)
{
    return (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
}

// Passes on the cancellable's state besides the error, because G_IO_ERROR_CANCELLED alone does not
// tell abandonCalls() from a prompt the user dismissed. The ErrorPtr still frees the error as the
// exception leaves.
[[noreturn]] void throwFor(const ErrorPtr &error, GCancellable *cancellable, bool storing = false)
{
    throw KeychainError::from(error.get(), g_cancellable_is_cancelled(cancellable), storing);
}

ServicePtr connectService(GCancellable *cancellable)
{
    if (g_cancellable_is_cancelled(cancellable))
        throw KeychainError(KeychainError::Kind::abandoned);
    GError *raw = nullptr;
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &raw));
    ErrorPtr error(raw);
    if (!service) {
        // While connecting, a cancelled call counts as abandoned; from() would take the same error
        // for a dismissed prompt unless the cancellable was set.
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
            throw KeychainError(KeychainError::Kind::abandoned);
        throw KeychainError(KeychainError::Kind::serviceUnavailable,
                            error ? QString::fromUtf8(error->message) : QString());
    }
    return service;
}

ItemListPtr searchItems(SecretService *service, const ItemQuery &query, SecretSearchFlags flags,
                        GCancellable *cancellable)
{
    GError *raw = nullptr;
    ItemListPtr items(secret_service_search_sync(service, itemSchema(), query.attributes(),
                                                 SecretSearchFlags(flags | SECRET_SEARCH_UNLOCK), cancellable, &raw));
    ErrorPtr error(raw);
    // An empty GList is a null pointer, so "no match" and "failed" look alike in the result; only
    // the error tells them apart.
    if (error)
        throwFor(error, cancellable);
    return items;
}

// The search asks for unlocking, yet an item can still come back locked, so callers check before
// they read or write it.
void requireUnlocked(SecretItem *item)
{
    if (secret_item_get_locked(item))
        throw KeychainError(KeychainError::Kind::locked);
}

QString scopeOf(SecretItem *item)
{
    const AttributesPtr attributes(secret_item_get_attributes(item));
    const auto *scope = static_cast<const char *>(g_hash_table_lookup(attributes.get(), scopeAttribute));
    return scope ? QString::fromUtf8(scope) : QString();
}

// Gives the item the scope, keeping every other attribute it has.
void setScope(SecretItem *item, const QByteArray &scope, GCancellable *cancellable)
{
    // Setting attributes replaces the whole set, so the present ones are read first and sent back
    // with the scope changed.
    const AttributesPtr attributes(secret_item_get_attributes(item));
    // This table owns its keys and values and frees them, unlike the one in ItemQuery, so it must
    // be given copies.
    g_hash_table_replace(attributes.get(), g_strdup(scopeAttribute), g_strdup(scope.constData()));
    GError *raw = nullptr;
    // No schema: the item may carry attributes of its maker's that this one does not name.
    if (!secret_item_set_attributes_sync(item, nullptr, attributes.get(), cancellable, &raw))
        throwFor(ErrorPtr(raw), cancellable);
}

std::optional<QString> decodeUtf8(const char *data, gsize length)
{
    // Stateless makes a character cut off at the end an error instead of holding it back for more
    // input: the bytes E4 BD alone give nothing. ConvertInitialBom keeps a leading byte order mark
    // as part of the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(QByteArrayView(data, qsizetype(length)));
    // The decoding happens when the result is turned into a QString, so the error state means
    // something only after that.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Runs one operation, recording its failure; a failed operation gives `fallback`.
template <typename Result, typename Body>
Result recorded(std::optional<KeychainError> &lastError, Result fallback, Body body)
{
    // Cleared first, so that a fallback with no error set is an ordinary answer, such as entry()
    // finding no item. Exceptions other than KeychainError pass through.
    lastError.reset();
    try {
        return body();
    } catch (const KeychainError &error) {
        lastError = error;
        return fallback;
    }
}

QString messageFor(KeychainError::Kind kind, const QString &detail)
{
    QString message;
    // Without a default case, the compiler can warn when a new Kind has no text here.
    switch (kind) {
    case KeychainError::Kind::serviceUnavailable:
        message = QStringLiteral("无法连接系统钥匙串：没有可用的 Secret Service，密钥未能读取或保存");
        break;
    case KeychainError::Kind::locked:
        message = QStringLiteral("系统钥匙串已锁定，密钥未能读取或保存");
        break;
    case KeychainError::Kind::noCollection:
        message = QStringLiteral("系统钥匙串中没有可存放密钥的钥匙环");
        break;
    case KeychainError::Kind::promptCancelled:
        message = QStringLiteral("系统钥匙串的提示窗口已被取消");
        break;
    case KeychainError::Kind::undecodable:
        message = QStringLiteral("钥匙串中保存的密钥不是有效的文本");
        break;
    case KeychainError::Kind::abandoned:
        message = QStringLiteral("应用正在退出，钥匙串操作已取消");
        break;
    case KeychainError::Kind::failed:
        message = QStringLiteral("系统钥匙串拒绝了操作");
        break;
    }
    if (!detail.isEmpty())
        message += QStringLiteral("（%1）").arg(detail);
    return message;
}

} // namespace

KeychainStore::KeychainError::KeychainError(Kind kind, const QString &detail)
    : ZaveloError(messageFor(kind, detail)), m_kind(kind)
{
}

KeychainStore::KeychainError KeychainStore::KeychainError::from(const GError *error, bool abandoned, bool storing)
{
    // Must come first: a call broken off by abandonCalls() also reports G_IO_ERROR_CANCELLED,
    // which further down means that the user dismissed a prompt.
    if (abandoned)
        return KeychainError(Kind::abandoned);
    if (!error)
        return KeychainError(Kind::failed);
    const QString detail = QString::fromUtf8(error->message);
    // Not our cancellation: the service dismissed its prompt because the user cancelled it.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return KeychainError(Kind::promptCancelled);
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return KeychainError(Kind::locked, detail);
    if (isServiceGone(error))
        return KeychainError(Kind::serviceUnavailable, detail);
    if (storing && isMissingObject(error))
        return KeychainError(Kind::noCollection);
    return KeychainError(Kind::failed, detail);
}

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)), m_cancellable(g_cancellable_new()) {}

KeychainStore::~KeychainStore()
{
    g_object_unref(m_cancellable);
}

// May be called from another thread while an operation blocks. The cancellable is not reset here,
// so the store stays abandoned afterwards.
void KeychainStore::abandonCalls()
{
    g_cancellable_cancel(m_cancellable);
}

// Nothing is returned both for a missing item and for a failed read; m_lastError, set by entry(),
// tells which it was.
std::optional<QString> KeychainStore::string(const QString &account)
{
    const std::optional<Entry> found = entry(account);
    if (!found)
        return std::nullopt;
    return found->text;
}

std::optional<KeychainStore::Entry> KeychainStore::entry(const QString &account)
{
    return recorded<std::optional<Entry>>(m_lastError, std::nullopt, [&]() -> std::optional<Entry> {
        const ServicePtr service = connectService(m_cancellable);
        const ItemQuery query(m_service, account);
        const ItemListPtr items = searchItems(service.get(), query, SECRET_SEARCH_LOAD_SECRETS, m_cancellable);
        if (!items)
            return std::nullopt;
        // Without SECRET_SEARCH_ALL the search gives at most one item, so the head of the list is
        // the whole answer.
        auto *item = static_cast<SecretItem *>(items->data);
        // Comes before the secret is fetched, so that a locked item is reported as locked and not
        // as a general failure.
        requireUnlocked(item);
        const ValuePtr value(secret_item_get_secret(item));
        if (!value)
            throw KeychainError(KeychainError::Kind::failed);
        gsize length = 0;
        // The bytes still belong to `value`; decoding copies them into a QString before it is
        // released.
        const char *data = secret_value_get(value.get(), &length);
        std::optional<QString> text = decodeUtf8(data, length);
        if (!text)
            throw KeychainError(KeychainError::Kind::undecodable);
        return Entry{*text, scopeOf(item)};
    });
}

bool KeychainStore::setString(const QString &value, const QString &account, const QString &scope)
{
    // An empty value is kept as no item at all, so a later read finds nothing instead of an empty
    // text.
    if (value.isEmpty())
        return deleteItem(account);
    return recorded(m_lastError, false, [&] {
        const ServicePtr service = connectService(m_cancellable);
        ItemQuery query(m_service, account);
        const QByteArray bytes = value.toUtf8();
        const QByteArray scopeBytes = scope.toUtf8();
        const ValuePtr secret(secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
        GError *raw = nullptr;

        // The same service and account may occur more than once, and a later read takes just one
        // match, so all of them get the new secret. They are written one by one: a failure midway
        // leaves the earlier ones changed.
        const ItemListPtr items = searchItems(service.get(), query, SECRET_SEARCH_ALL, m_cancellable);
        for (GList *node = items.get(); node; node = node->next) {
            auto *item = static_cast<SecretItem *>(node->data);
            requireUnlocked(item);
            if (!secret_item_set_secret_sync(item, secret.get(), m_cancellable, &raw))
                throwFor(ErrorPtr(raw), m_cancellable);
            // An empty scope leaves the one an item already has as it is.
            if (!scope.isEmpty())
                setScope(item, scopeBytes, m_cancellable);
        }
        // Matching items were updated in place, keeping their other attributes; only an account
        // without one goes on to a new item.
        if (items)
            return true;

        // Added only now: during the search it would have left out items with another scope or
        // none.
        if (!scope.isEmpty())
            query.addScope(scopeBytes);
        // The last argument of throwFor() marks the failure as one of storing, so that a missing
        // object is reported as noCollection.
        if (!secret_service_store_sync(service.get(), itemSchema(), query.attributes(), SECRET_COLLECTION_DEFAULT,
                                       query.label(), secret.get(), m_cancellable, &raw))
            throwFor(ErrorPtr(raw), m_cancellable, true);
        return true;
    });
}

bool KeychainStore::deleteItem(const QString &account)
{
    return recorded(m_lastError, false, [&] {
        const ServicePtr service = connectService(m_cancellable);
        // The query has no scope, so an item is matched for removal whatever scope it carries.
        const ItemQuery query(m_service, account);
        GError *raw = nullptr;
        // FALSE without an error means nothing matched, which counts as removed.
        if (!secret_service_clear_sync(service.get(), itemSchema(), query.attributes(), m_cancellable, &raw) && raw)
            throwFor(ErrorPtr(raw), m_cancellable);
        return true;
    });
}
