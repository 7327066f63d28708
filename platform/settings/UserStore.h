#pragma once

#include "platform/settings/RegistryError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace ravel {

/// Kinds of value a user-store key holds. Booleans are Integer 0 or 1 and floats are 8-byte Binary, as the
/// per-user registry keeps them.
enum class RegValueType { None, String, Integer, Binary, StringList };

/// The per-user store that stands in for the Windows registry: a tree of keys (names compare
/// case-insensitively) with named values, kept as one JSON file in a folder.
///
/// Changes made through RegistryKey are held in memory and written when a key is closed (or flush() is
/// called): the file is re-read under a lock, the changes of this process are replayed onto it and the
/// result is saved atomically, so two running copies keep each other's values. A file that cannot be
/// parsed is treated as empty and is moved aside to a backup (backupPath()) before the first save.
class UserStore {
public:
    /// A store kept in "<directory>/registry.json".
    explicit UserStore(QString directory);
    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    /// The process's store: $RAVEL_USER_STORE_DIR when set, else the application's config folder.
    static UserStore& current();
    /// Flushes the process's store and points it at another folder (tests).
    static void setCurrentDirectory(const QString& directory);

    const QString& directory() const { return m_directory; }
    QString filePath() const;
    /// Where an unreadable store file was moved; empty when none was.
    const QString& backupPath() const { return m_backupPath; }
    bool hasPendingChanges() const { return !m_journal.empty(); }
    /// Saves pending changes; false (and the changes kept pending) when the file cannot be written.
    bool flush();
    /// Drops pending changes and re-reads the file.
    void reload();

private:
    friend class RegistryKey;
    struct Value {
        QString name;
        RegValueType type = RegValueType::None;
        QString text;
        qint64 integer = 0;
        QByteArray bytes;
        QStringList list;
    };
    struct Node {
        QString name;
        std::map<QString, std::unique_ptr<Node>> keys; // by lower-case name
        std::map<QString, Value> values;               // by lower-case name
    };
    struct Change {
        enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
        QStringList path;
        Value value; // SetValue; for DeleteValue only its name
    };

    void ensureLoaded();
    bool readFile(Node& root, bool* corrupt) const;
    Node* find(const QStringList& path) const;
    Node* create(Node& root, const QStringList& path);
    void apply(Node& root, const Change& change);
    void record(Change change);

    QString m_directory;
    std::unique_ptr<Node> m_root;
    std::vector<Change> m_journal;
    bool m_corrupt = false;
    QString m_backupPath;
};

/// An open key of the user store, closed (and its changes saved) when it goes out of scope.
/// Paths use "\" between key names; a path that starts with "\" is taken from the root, any other from the
/// key that is open. Reads of a missing value give the default; a value of another type raises RegistryError.
class RegistryKey {
public:
    explicit RegistryKey(UserStore& store = UserStore::current());
    /// Opens path at once; check isOpen().
    RegistryKey(const QString& path, bool create, UserStore& store = UserStore::current());
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    /// Opens the key; with create false a missing key leaves nothing open and answers false.
    bool openKey(const QString& path, bool create);
    /// Saves the store's pending changes; a failure raises RegistryError.
    void closeKey();
    bool isOpen() const { return m_open; }
    /// The open key's path from the root, "\A\B".
    QString currentPath() const;
    bool keyExists(const QString& path) const;

    bool valueExists(const QString& name) const;
    RegValueType valueType(const QString& name) const;
    QStringList valueNames() const;
    QStringList keyNames() const;
    bool hasSubKeys() const;

    QString readString(const QString& name, const QString& defaultValue = {}) const;
    qint64 readInteger(const QString& name, qint64 defaultValue = 0) const;
    /// An Integer value; any non-zero number is true.
    bool readBool(const QString& name, bool defaultValue = false) const;
    QByteArray readBinary(const QString& name, const QByteArray& defaultValue = {}) const;
    /// An 8-byte Binary value holding a double.
    double readFloat(const QString& name, double defaultValue = 0) const;
    QStringList readStringList(const QString& name, const QStringList& defaultValue = {}) const;

    void writeString(const QString& name, const QString& value);
    void writeInteger(const QString& name, qint64 value);
    void writeBool(const QString& name, bool value);
    void writeBinary(const QString& name, const QByteArray& value);
    void writeFloat(const QString& name, double value);
    void writeStringList(const QString& name, const QStringList& value);

    /// False when the value did not exist.
    bool deleteValue(const QString& name);
    /// Deletes the key with everything below it; false when it did not exist.
    bool deleteKey(const QString& path);

private:
    QStringList resolve(const QString& path) const;
    const UserStore::Value* lookup(const QString& name, RegValueType wanted) const;
    void write(UserStore::Value value);

    UserStore& m_store;
    QStringList m_path;
    bool m_open = false;
};

} // namespace ravel
