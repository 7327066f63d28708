/*
 * Keeps a tree of named keys with typed values in a JSON file, and gives callers a registry-like
 * handle on it. A RegistryKey holds only a path and looks it up in the store's tree on each call.
 * Each change goes through record(), which applies it to the tree in memory and adds it to a
 * journal. flush() replays that journal onto a fresh read of the file, so changes saved by other
 * running copies are kept. The tree must be loaded before a lookup, which openKey(), keyExists()
 * and record() see to; closeKey() triggers the save.
 */
#include "platform/settings/UserStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>
#include <cstring>

namespace ravel {

namespace {

constexpr int FormatVersion = 1;
// JSON numbers are commonly held as doubles, which are exact for integers up to 2^53. toJson()
// writes 2^53 - 1 as a number and 2^53 as a string.
constexpr qint64 ExactJsonInteger = qint64(1) << 53;

// These names are part of the file format. Renaming one makes files that hold such a value count
// as corrupt.
QString typeName(RegValueType type) {
    switch (type) {
    case RegValueType::String:
        return QStringLiteral("string");
    case RegValueType::Integer:
        return QStringLiteral("integer");
    case RegValueType::Binary:
        return QStringLiteral("binary");
    case RegValueType::StringList:
        return QStringLiteral("list");
    case RegValueType::None:
        break;
    }
    return {};
}

// Searches through typeName(), so the two directions cannot drift apart. A new type has to be
// added to this list as well; an unknown name gives None, which fromJson() refuses.
RegValueType typeFromName(const QString& name) {
    for (RegValueType t :
         {RegValueType::String, RegValueType::Integer, RegValueType::Binary, RegValueType::StringList})
        if (typeName(t) == name)
            return t;
    return RegValueType::None;
}

// Empty parts are dropped, so "\A\\B\" gives A and B, and "\" gives the empty list that stands for
// the root.
QStringList splitPath(const QString& path) {
    return path.split(u'\\', Qt::SkipEmptyParts);
}

// The static is built on first use and destroyed at normal program exit, when the store's
// destructor saves what is still pending.
std::unique_ptr<UserStore>& currentStore() {
    static std::unique_ptr<UserStore> store;
    return store;
}

QString defaultDirectory() {
    const QString env = qEnvironmentVariable("RAVEL_USER_STORE_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

} // namespace

// --- JSON form -------------------------------------------------------------------------------------

namespace {

// Writes the names as spelled; the lower-case map keys are left out because fromJson() derives
// them again.
template <class Node, class Value> QJsonObject toJson(const Node& node) {
    QJsonArray values;
    for (const auto& [lower, v] : node.values) {
        QJsonObject o{{QStringLiteral("name"), v.name}, {QStringLiteral("type"), typeName(v.type)}};
        switch (v.type) {
        case RegValueType::String:
            o.insert(QStringLiteral("data"), v.text);
            break;
        case RegValueType::Integer:
            if (v.integer > -ExactJsonInteger && v.integer < ExactJsonInteger)
                o.insert(QStringLiteral("data"), v.integer);
            else
                o.insert(QStringLiteral("data"), QString::number(v.integer));
            break;
        case RegValueType::Binary:
            o.insert(QStringLiteral("data"), QString::fromLatin1(v.bytes.toBase64()));
            break;
        case RegValueType::StringList:
            o.insert(QStringLiteral("data"), QJsonArray::fromStringList(v.list));
            break;
        case RegValueType::None:
            break;
        }
        values.append(o);
    }
    QJsonArray keys;
    for (const auto& [lower, child] : node.keys)
        keys.append(toJson<Node, Value>(*child));
    // Empty lists are left out, and fromJson() reads a missing list as an empty one.
    QJsonObject out{{QStringLiteral("name"), node.name}};
    if (!values.isEmpty())
        out.insert(QStringLiteral("values"), values);
    if (!keys.isEmpty())
        out.insert(QStringLiteral("keys"), keys);
    return out;
}

// One unknown type or bad name anywhere in the tree fails the whole read and may leave the node
// half filled, so callers must pass a scratch node. If two names differ only in case, the later
// one replaces the earlier.
template <class Node, class Value> bool fromJson(const QJsonObject& json, Node& node) {
    node.name = json.value(QStringLiteral("name")).toString();
    for (const QJsonValue& item : json.value(QStringLiteral("values")).toArray()) {
        const QJsonObject o = item.toObject();
        Value v;
        v.name = o.value(QStringLiteral("name")).toString();
        v.type = typeFromName(o.value(QStringLiteral("type")).toString());
        const QJsonValue data = o.value(QStringLiteral("data"));
        switch (v.type) {
        case RegValueType::String:
            v.text = data.toString();
            break;
        case RegValueType::Integer:
            // Takes both forms toJson() writes: a string for large integers, a number for the
            // rest.
            v.integer = data.isString() ? data.toString().toLongLong() : data.toInteger();
            break;
        case RegValueType::Binary:
            v.bytes = QByteArray::fromBase64(data.toString().toLatin1());
            break;
        case RegValueType::StringList:
            for (const QJsonValue& s : data.toArray())
                v.list << s.toString();
            break;
        case RegValueType::None:
            return false;
        }
        // toString() gives a null string when the name is missing or is not a string.
        if (v.name.isNull())
            return false;
        node.values[v.name.toLower()] = std::move(v);
    }
    for (const QJsonValue& item : json.value(QStringLiteral("keys")).toArray()) {
        auto child = std::make_unique<Node>();
        // A key with an empty name could not be reached, since splitPath() drops empty parts.
        if (!item.isObject() || !fromJson<Node, Value>(item.toObject(), *child) || child->name.isEmpty())
            return false;
        const QString lower = child->name.toLower();
        node.keys[lower] = std::move(child);
    }
    return true;
}

} // namespace

// --- UserStore -------------------------------------------------------------------------------------

UserStore::UserStore(QString directory) : m_directory(std::move(directory)) {}

// Last chance to save the journal. A failure is only logged, as there is no caller left to report
// it to.
UserStore::~UserStore() {
    if (!m_journal.empty() && !flush())
        qWarning("user store: changes could not be saved to %s", qPrintable(filePath()));
}

UserStore& UserStore::current() {
    auto& store = currentStore();
    if (!store)
        store = std::make_unique<UserStore>(defaultDirectory());
    return *store;
}

void UserStore::setCurrentDirectory(const QString& directory) {
    auto& store = currentStore();
    // The old store goes first, so its destructor saves pending changes to the old directory.
    // References from current() and any RegistryKey on that store must not be used afterwards.
    store.reset();
    store = std::make_unique<UserStore>(directory.isEmpty() ? defaultDirectory() : directory);
}

QString UserStore::filePath() const {
    return QDir(m_directory).filePath(QStringLiteral("registry.json"));
}

// Returns false only when the file exists but cannot be opened. A missing file is a success that
// leaves root as it was; unusable content also returns true, with corrupt set.
bool UserStore::readFile(Node& root, bool* corrupt) const {
    *corrupt = false;
    QFile file(filePath());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject top = doc.object();
    Node parsed;
    // A missing format number reads as 0 and is refused like a wrong one. Parsing goes into a
    // separate node, so root is filled only after the whole file was accepted.
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        top.value(QStringLiteral("format")).toInt() != FormatVersion ||
        !fromJson<Node, Value>(top.value(QStringLiteral("root")).toObject(), parsed)) {
        *corrupt = true;
        return true;
    }
    root.keys = std::move(parsed.keys);
    root.values = std::move(parsed.values);
    return true;
}

void UserStore::ensureLoaded() {
    if (m_root)
        return;
    // The tree is created before the read, so it exists, if empty, even when the read fails. That
    // also keeps the read and its warning from repeating on each call.
    m_root = std::make_unique<Node>();
    if (!readFile(*m_root, &m_corrupt))
        qWarning("user store: cannot read %s", qPrintable(filePath()));
    else if (m_corrupt)
        qWarning("user store: %s is unreadable, defaults are used until it is replaced",
                 qPrintable(filePath()));
}

// Changes not yet flushed are dropped, and node pointers from before are no longer valid.
void UserStore::reload() {
    m_journal.clear();
    m_root.reset();
    ensureLoaded();
}

// An empty path gives the root, and a missing part gives null. The pointer lasts only until its
// key is deleted or flush() or reload() replaces the tree.
UserStore::Node* UserStore::find(const QStringList& path) const {
    Node* node = m_root.get();
    for (const QString& part : path) {
        if (!node)
            return nullptr;
        auto it = node->keys.find(part.toLower());
        node = it == node->keys.end() ? nullptr : it->second.get();
    }
    return node;
}

// Adds every missing level on the way. Existing keys keep their first spelling, whatever case the
// path uses.
UserStore::Node* UserStore::create(Node& root, const QStringList& path) {
    Node* node = &root;
    for (const QString& part : path) {
        auto& slot = node->keys[part.toLower()];
        if (!slot) {
            slot = std::make_unique<Node>();
            slot->name = part;
        }
        node = slot.get();
    }
    return node;
}

// Works on the root it is given because it runs twice per change: on the live tree in record() and
// on the merged tree in flush().
void UserStore::apply(Node& root, const Change& change) {
    switch (change.kind) {
    case Change::CreateKey:
        create(root, change.path);
        break;
    case Change::SetValue:
        // Copies the value, since the journal still needs the change. The whole value is replaced,
        // so its type and the spelling of its name follow the last write.
        create(root, change.path)->values[change.value.name.toLower()] = change.value;
        break;
    // Walks the path by hand rather than with create(), so deleting from a missing key does not
    // bring that key into being.
    case Change::DeleteValue: {
        Node* node = &root;
        for (const QString& part : change.path) {
            auto it = node->keys.find(part.toLower());
            if (it == node->keys.end())
                return;
            node = it->second.get();
        }
        node->values.erase(change.value.name.toLower());
        break;
    }
    case Change::DeleteKey: {
        if (change.path.isEmpty())
            return;
        Node* parent = &root;
        // Stops one part early: for A\B\C it walks to B and then erases C with everything below
        // it. With a single part the parent is the root.
        for (qsizetype i = 0; i + 1 < change.path.size(); ++i) {
            auto it = parent->keys.find(change.path[i].toLower());
            if (it == parent->keys.end())
                return;
            parent = it->second.get();
        }
        parent->keys.erase(change.path.last().toLower());
        break;
    }
    }
}

// Applying makes the change visible to reads at once; the journal entry lets flush() repeat it.
// The move has to come last because apply() still reads the change.
void UserStore::record(Change change) {
    ensureLoaded();
    apply(*m_root, change);
    m_journal.push_back(std::move(change));
}

// Every early return leaves the journal in place, so a later flush() can try again. If another
// copy saved X while this one set Y, both end up in the file; if both set X, the journal's value
// wins.
bool UserStore::flush() {
    if (m_journal.empty())
        return true;
    // The lock file lives in this directory, so the directory has to exist first.
    if (!QDir().mkpath(m_directory))
        return false;
    // Another running copy may have saved since we read: replay our changes onto what is there now.
    QLockFile lock(filePath() + QStringLiteral(".lock"));
    // Times are in milliseconds: a lock older than 10 seconds may be taken over as stale, and
    // tryLock() waits up to 3 seconds. The lock is held from before the read until the function
    // returns, so a copy that waits for it cannot save in between.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(3000))
        qWarning("user store: %s stays locked, saving anyway", qPrintable(filePath()));
    auto merged = std::make_unique<Node>();
    bool corrupt = false;
    // Going on without the present content would replace the file with this journal's changes
    // alone.
    if (!readFile(*merged, &corrupt))
        return false;
    if (corrupt) {
        const QString backup = filePath() + QStringLiteral(".corrupt-") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        // The unusable file must be out of the way before a new one is written, or its content
        // would be lost. QFile::rename() does not overwrite, so an existing backup is kept. merged
        // is still empty here, so the new file will hold only the journal's changes.
        if (!QFile::rename(filePath(), backup))
            return false;
        m_backupPath = backup;
        qWarning("user store: unreadable %s moved to %s", qPrintable(filePath()), qPrintable(backup));
    }
    for (const Change& change : m_journal)
        apply(*merged, change);
    QJsonObject top{{QStringLiteral("format"), FormatVersion},
                    {QStringLiteral("root"), toJson<Node, Value>(*merged)}};
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(top).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return false;
    // Only after a successful commit does the merged tree become the live one, bringing in what
    // other copies saved. Node and value pointers into the old tree end here.
    m_root = std::move(merged);
    m_journal.clear();
    m_corrupt = false;
    return true;
}

// --- RegistryKey -----------------------------------------------------------------------------------

RegistryKey::RegistryKey(UserStore& store) : m_store(store) {}

// The result of openKey() is not passed on, so a key that is missing and may not be created raises
// no error here.
RegistryKey::RegistryKey(const QString& path, bool create, UserStore& store) : m_store(store) {
    openKey(path, create);
}

// An exception leaving a destructor would end the program, so a failed save is logged. The changes
// stay in the store's journal for its next flush.
RegistryKey::~RegistryKey() {
    try {
        closeKey();
    } catch (const RegistryError& e) {
        qWarning("user store: %s", e.what());
    }
}

// With App open, "Window" becomes App\Window, while "\Window" starts at the root. An empty path
// means the open key itself, and with no key open every path starts at the root.
QStringList RegistryKey::resolve(const QString& path) const {
    if (path.startsWith(u'\\') || !m_open)
        return splitPath(path);
    return m_path + splitPath(path);
}

// A relative path starts from the key open now. On false that key stays open, because m_path is
// not touched until the target is known to exist.
bool RegistryKey::openKey(const QString& path, bool create) {
    m_store.ensureLoaded();
    const QStringList target = resolve(path);
    if (!m_store.find(target)) {
        if (!create)
            return false;
        m_store.record({UserStore::Change::CreateKey, target, {}});
    }
    // Keep the names as stored so currentPath() shows them however the caller spelled them.
    m_path.clear();
    const UserStore::Node* node = m_store.m_root.get();
    for (const QString& part : target) {
        // at() finds every part, since find() has just seen the path or record() has just created
        // it.
        node = node->keys.at(part.toLower()).get();
        m_path << node->name;
    }
    m_open = true;
    return true;
}

void RegistryKey::closeKey() {
    if (!m_open)
        return;
    // The key is marked closed before the flush, so if that throws, the destructor's own
    // closeKey() returns at once and does not throw again. The flush saves all pending changes of
    // the store, also those made through other keys.
    m_open = false;
    m_path.clear();
    if (m_store.hasPendingChanges() && !m_store.flush())
        throw RegistryError(
            QStringLiteral("Не удалось сохранить настройки пользователя в %1").arg(m_store.filePath()));
}

QString RegistryKey::currentPath() const {
    return u'\\' + m_path.join(u'\\');
}

bool RegistryKey::keyExists(const QString& path) const {
    m_store.ensureLoaded();
    return m_store.find(resolve(path)) != nullptr;
}

// Passing None accepts any type. Another type than the wanted one throws even though the caller
// has a default, while a closed key, a key deleted meanwhile or a missing name gives null. The
// pointer must be used before the next change or flush.
const UserStore::Value* RegistryKey::lookup(const QString& name, RegValueType wanted) const {
    if (!m_open)
        return nullptr;
    const UserStore::Node* node = m_store.find(m_path);
    if (!node)
        return nullptr;
    auto it = node->values.find(name.toLower());
    if (it == node->values.end())
        return nullptr;
    if (wanted != RegValueType::None && it->second.type != wanted)
        throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return &it->second;
}

bool RegistryKey::valueExists(const QString& name) const {
    return lookup(name, RegValueType::None) != nullptr;
}

RegValueType RegistryKey::valueType(const QString& name) const {
    const UserStore::Value* v = lookup(name, RegValueType::None);
    return v ? v->type : RegValueType::None;
}

// Lists names as they were written, not the lower-case map keys; empty when no key is open or the
// open one was deleted.
QStringList RegistryKey::valueNames() const {
    QStringList out;
    if (const UserStore::Node* node = m_open ? m_store.find(m_path) : nullptr)
        for (const auto& [lower, v] : node->values)
            out << v.name;
    return out;
}

QStringList RegistryKey::keyNames() const {
    QStringList out;
    if (const UserStore::Node* node = m_open ? m_store.find(m_path) : nullptr)
        for (const auto& [lower, child] : node->keys)
            out << child->name;
    return out;
}

bool RegistryKey::hasSubKeys() const {
    return !keyNames().isEmpty();
}

QString RegistryKey::readString(const QString& name, const QString& defaultValue) const {
    const UserStore::Value* v = lookup(name, RegValueType::String);
    return v ? v->text : defaultValue;
}

qint64 RegistryKey::readInteger(const QString& name, qint64 defaultValue) const {
    const UserStore::Value* v = lookup(name, RegValueType::Integer);
    return v ? v->integer : defaultValue;
}

// Booleans are stored as integers, so any nonzero integer reads as true and a value of another
// type throws.
bool RegistryKey::readBool(const QString& name, bool defaultValue) const {
    const UserStore::Value* v = lookup(name, RegValueType::Integer);
    return v ? v->integer != 0 : defaultValue;
}

QByteArray RegistryKey::readBinary(const QString& name, const QByteArray& defaultValue) const {
    const UserStore::Value* v = lookup(name, RegValueType::Binary);
    return v ? v->bytes : defaultValue;
}

double RegistryKey::readFloat(const QString& name, double defaultValue) const {
    const UserStore::Value* v = lookup(name, RegValueType::Binary);
    if (!v)
        return defaultValue;
    // A float has no type of its own and is stored as binary, so the length is the only check that
    // tells it from other bytes. It also has to pass before eight bytes are read.
    if (v->bytes.size() != sizeof(double))
        throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return qFromLittleEndian<double>(v->bytes.constData());
}

QStringList RegistryKey::readStringList(const QString& name, const QStringList& defaultValue) const {
    const UserStore::Value* v = lookup(name, RegValueType::StringList);
    return v ? v->list : defaultValue;
}

// If the open key was deleted meanwhile, the write creates it again, because SetValue goes through
// create().
void RegistryKey::write(UserStore::Value value) {
    if (!m_open)
        throw RegistryError(QStringLiteral("Failed to set data for '%1': no key is open").arg(value.name));
    m_store.record({UserStore::Change::SetValue, m_path, std::move(value)});
}

void RegistryKey::writeString(const QString& name, const QString& value) {
    UserStore::Value v;
    v.name = name;
    v.type = RegValueType::String;
    v.text = value;
    write(std::move(v));
}

void RegistryKey::writeInteger(const QString& name, qint64 value) {
    UserStore::Value v;
    v.name = name;
    v.type = RegValueType::Integer;
    v.integer = value;
    write(std::move(v));
}

void RegistryKey::writeBool(const QString& name, bool value) {
    writeInteger(name, value ? 1 : 0);
}

void RegistryKey::writeBinary(const QString& name, const QByteArray& value) {
    UserStore::Value v;
    v.name = name;
    v.type = RegValueType::Binary;
    v.bytes = value;
    write(std::move(v));
}

// The fixed byte order keeps the file readable on any machine: 1.0 is stored as 00 00 00 00 00 00
// F0 3F. The buffer may start uninitialized because all eight bytes are written.
void RegistryKey::writeFloat(const QString& name, double value) {
    QByteArray bytes(sizeof(double), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    writeBinary(name, bytes);
}

void RegistryKey::writeStringList(const QString& name, const QStringList& value) {
    UserStore::Value v;
    v.name = name;
    v.type = RegValueType::StringList;
    v.list = value;
    write(std::move(v));
}

// False when no key is open or the name is missing. The value's type does not matter, and the
// recorded change needs only the name.
bool RegistryKey::deleteValue(const QString& name) {
    if (!valueExists(name))
        return false;
    UserStore::Value v;
    v.name = name;
    m_store.record({UserStore::Change::DeleteValue, m_path, std::move(v)});
    return true;
}

// The root has an empty path and is refused. An empty argument deletes the open key itself with
// all its subkeys; the handle stays open, and reads then give defaults.
bool RegistryKey::deleteKey(const QString& path) {
    const QStringList target = resolve(path);
    if (target.isEmpty() || !keyExists(path))
        return false;
    m_store.record({UserStore::Change::DeleteKey, target, {}});
    return true;
}

} // namespace ravel
