/*
 * Checks UserStore, a registry-like tree of keys and typed values kept in registry.json, through
 * RegistryKey, the handle that opens a path and reads or writes under it. Closing or destroying a
 * key saves its changes, so tests end a key's scope and open another store on the same directory
 * to see what reached the disk. Locals are declared directory, store, key; they are destroyed in
 * reverse, so a last save still finds its directory. A path with a leading backslash is absolute,
 * any other is relative to the open key.
 */
#include "platform/settings/UserStore.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_userstore {

using ravel::RegistryError;
using ravel::RegistryKey;
using ravel::RegValueType;
using ravel::UserStore;

class TestUserStore : public QObject {
    Q_OBJECT

    static QByteArray contents(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private Q_SLOTS:
    // Every kind of value comes back from disk as written, under any spelling of its name.
    void roundTripThroughDisk() {
        QTemporaryDir dir;
        {
            UserStore store(dir.path());
            RegistryKey key(store);
            QVERIFY(key.openKey("\\SOFTWARE\\QD\\Krvx\\TfArc\\grdList", true));
            key.writeString("UserID", "Иванов");
            key.writeInteger("Width", 812);
            // This is 2^53 + 1, which a double cannot hold. A store that passed integers through
            // floating-point JSON numbers would give back 9007199254740992.
            key.writeInteger("Big", Q_INT64_C(9007199254740993));
            key.writeBool("ShowSplash", false);
            // The explicit length matters: the data starts with a zero byte, at which a plain C
            // string would end.
            key.writeBinary("Blob", QByteArray("\x00\xff\x10", 3));
            key.writeFloat("Rate", 92.5125);
            key.writeStringList("History", {"a", "", "в"});
        }
        UserStore store(dir.path());
        RegistryKey key(store);
        QVERIFY(key.openKey("\\software\\qd\\KRVX\\tfarc\\GRDLIST", false));
        // The path was opened in other letter case; currentPath() answers with the spelling used
        // at creation.
        QCOMPARE(key.currentPath(), QString("\\SOFTWARE\\QD\\Krvx\\TfArc\\grdList"));
        QCOMPARE(key.readString("userid"), QString("Иванов"));
        QCOMPARE(key.readInteger("WIDTH"), qint64(812));
        QCOMPARE(key.readInteger("Big"), Q_INT64_C(9007199254740993));
        QCOMPARE(key.readBool("ShowSplash", true), false);
        // A boolean is stored as an integer, so false also reads as 0.
        QCOMPARE(key.readInteger("ShowSplash"), qint64(0));
        QCOMPARE(key.readBinary("Blob"), QByteArray("\x00\xff\x10", 3));
        QCOMPARE(key.readFloat("Rate"), 92.5125);
        QCOMPARE(key.readStringList("History"), QStringList({"a", "", "в"}));
        // Floats are kept as Binary, so the type alone does not tell Rate from Blob.
        QCOMPARE(key.valueType("Rate"), RegValueType::Binary);
        QCOMPARE(key.valueType("Absent"), RegValueType::None);
        QCOMPARE(key.valueNames().size(), 7);
    }

    void missingValuesAndKeysGiveDefaults() {
        QTemporaryDir dir;
        UserStore store(dir.path());
        RegistryKey key(store);
        // Without leave to create, a missing path gives false and the key stays closed; nothing is
        // raised.
        QVERIFY(!key.openKey("\\SOFTWARE\\QD\\Krvx", false));
        QVERIFY(!key.isOpen());
        QVERIFY(key.openKey("\\SOFTWARE\\QD\\Krvx", true));
        // An absent value yields the caller's default. That differs from typeMismatchRaises(),
        // where the value exists but has another type.
        QCOMPARE(key.readString("UserID", "def"), QString("def"));
        QCOMPARE(key.readInteger("Top", -5), qint64(-5));
        QCOMPARE(key.readBool("FVatIn", true), true);
        QCOMPARE(key.readFloat("Rate", 1.5), 1.5);
        QVERIFY(!key.deleteValue("Nothing"));
    }

    // A value of another type is an error, as the registry's typed reads are; a store that silently
    // returned a default would hide a corrupted setting.
    void typeMismatchRaises_data() {
        QTest::addColumn<int>("read");
        QTest::newRow("string as integer") << 0;
        QTest::newRow("string as bool") << 1;
        QTest::newRow("string as float") << 2;
        QTest::newRow("integer as string") << 3;
    }
    void typeMismatchRaises() {
        QFETCH(int, read);
        QTemporaryDir dir;
        UserStore store(dir.path());
        RegistryKey key("\\K", true, store);
        // The text would parse as a number, so the checks prove that a read goes by the stored
        // type and does not convert.
        key.writeString("S", "1");
        key.writeInteger("I", 1);
        QVERIFY_THROWS_EXCEPTION(RegistryError, [&] {
            switch (read) {
            case 0:
                key.readInteger("S");
                break;
            case 1:
                key.readBool("S");
                break;
            case 2:
                key.readFloat("S");
                break;
            default:
                key.readString("I");
            }
        }());
    }

    void writeWithoutOpenKeyRaises() {
        QTemporaryDir dir;
        UserStore store(dir.path());
        RegistryKey key(store);
        QVERIFY_THROWS_EXCEPTION(RegistryError, key.writeString("UserID", "x"));
    }

    void relativePathsAndListing() {
        QTemporaryDir dir;
        UserStore store(dir.path());
        RegistryKey key(store);
        QVERIFY(key.openKey("\\SOFTWARE\\QD\\Krvx", true));
        QVERIFY(key.openKey("MainForm", true));
        QCOMPARE(key.currentPath(), QString("\\SOFTWARE\\QD\\Krvx\\MainForm"));
        key.writeInteger("Top", 1);
        // Returns to the parent by its absolute path; from MainForm, the relative TfArc\grd below
        // would be created under MainForm.
        QVERIFY(key.openKey("\\SOFTWARE\\QD\\Krvx", false));
        QVERIFY(key.openKey("TfArc\\grd", true));
        QVERIFY(key.openKey("\\SOFTWARE\\QD\\Krvx", false));
        // Direct children alone are listed: grd, a level further down under TfArc, is not, though
        // keyExists() accepts a path of several levels.
        QCOMPARE(key.keyNames(), QStringList({"MainForm", "TfArc"}));
        QVERIFY(key.keyExists("tfarc\\GRD"));
        // A failed open keeps the key that was open.
        QVERIFY(!key.openKey("Nope", false));
        QCOMPARE(key.currentPath(), QString("\\SOFTWARE\\QD\\Krvx"));
    }

    void deletionsPersist() {
        QTemporaryDir dir;
        {
            UserStore store(dir.path());
            RegistryKey key("\\SOFTWARE\\QD\\Krvx", true, store);
            key.writeString("UserID", "u");
            key.writeInteger("Keep", 1);
            RegistryKey child("\\SOFTWARE\\QD\\Krvx\\TfArc\\grd", true, store);
            child.writeInteger("Column_Name", 100);
            // Closed first, so that no handle is left open inside the subtree about to be deleted.
            child.closeKey();
            QVERIFY(key.deleteValue("userid"));
            // The whole subtree goes, grd and its value included. The second call finds nothing
            // and returns false instead of raising.
            QVERIFY(key.deleteKey("TfArc"));
            QVERIFY(!key.deleteKey("TfArc"));
        }
        UserStore store(dir.path());
        RegistryKey key("\\SOFTWARE\\QD\\Krvx", false, store);
        QVERIFY(key.isOpen());
        QVERIFY(!key.valueExists("UserID"));
        QVERIFY(key.valueExists("Keep"));
        QVERIFY(!key.keyExists("TfArc"));
        QVERIFY(!key.hasSubKeys());
    }

    // Two running copies: each saves its own changes over what the other saved, nothing is lost.
    void twoStoresOnOneFileKeepEachOthersValues() {
        QTemporaryDir dir;
        UserStore first(dir.path());
        UserStore second(dir.path());
        {
            RegistryKey a("\\A", false, first); // both have read the (empty) store
            RegistryKey b("\\B", false, second);
        }
        {
            RegistryKey a("\\SOFTWARE\\QD\\Krvx\\FormA", true, first);
            a.writeInteger("Top", 10);
        }
        {
            // The second store still holds the empty tree it loaded before FormA was saved.
            // Writing that copy out whole would erase FormA, so closing this key has to merge its
            // change into what the file holds now.
            RegistryKey b("\\SOFTWARE\\QD\\Krvx\\FormB", true, second);
            b.writeInteger("Top", 20);
        }
        UserStore third(dir.path());
        RegistryKey check(third);
        QVERIFY(check.openKey("\\SOFTWARE\\QD\\Krvx\\FormA", false));
        QCOMPARE(check.readInteger("Top"), qint64(10));
        QVERIFY(check.openKey("\\SOFTWARE\\QD\\Krvx\\FormB", false));
        QCOMPARE(check.readInteger("Top"), qint64(20));
    }

    // A damaged store reads as empty and is moved aside, byte for byte, before anything replaces it.
    void corruptFileIsBackedUpBeforeOverwrite() {
        QTemporaryDir dir;
        const QByteArray damaged = "{\"format\":1,\"root\":{\"keys\":[{\"name\":\"SOFTWARE\"";
        {
            QFile file(QDir(dir.path()).filePath("registry.json"));
            file.open(QIODevice::WriteOnly);
            file.write(damaged);
        }
        UserStore store(dir.path());
        {
            RegistryKey key(store);
            QVERIFY(!key.openKey("\\SOFTWARE", false));
        }
        QCOMPARE(contents(store.filePath()), damaged); // reading alone changes nothing
        QVERIFY(store.backupPath().isEmpty());
        {
            RegistryKey key("\\SOFTWARE\\QD\\Krvx", true, store);
            key.writeString("UserID", "u");
        }
        QVERIFY(!store.backupPath().isEmpty());
        QCOMPARE(contents(store.backupPath()), damaged);
        UserStore again(dir.path());
        RegistryKey key("\\SOFTWARE\\QD\\Krvx", false, again);
        QCOMPARE(key.readString("UserID"), QString("u"));
    }

    void readingOnlyWritesNoFile() {
        QTemporaryDir dir;
        UserStore store(dir.path());
        {
            RegistryKey key(store);
            // Nothing was created or written, so closing the key must not produce even an empty
            // registry.json.
            key.openKey("\\SOFTWARE\\QD\\Krvx", false);
        }
        QVERIFY(!QFile::exists(store.filePath()));
    }

    void unwritableFolderRaisesOnClose() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        blocker.open(QIODevice::WriteOnly);
        blocker.close();
        // The directory would have to lie beneath a regular file, so it cannot be created whatever
        // permissions the user has.
        UserStore store(dir.filePath("file/sub"));
        RegistryKey key("\\K", true, store);
        key.writeInteger("I", 1);
        QVERIFY_THROWS_EXCEPTION(RegistryError, key.closeKey());
        // A failed save keeps the change in memory instead of dropping it, so a caller can still
        // try again.
        QVERIFY(store.hasPendingChanges());
        store.reload(); // drop them so the destructor has nothing to save
    }

    void currentStoreFollowsEnvironment() {
        QTemporaryDir dir;
        qputenv("RAVEL_USER_STORE_DIR", dir.path().toUtf8());
        // An empty directory clears an explicit choice, and current() then takes its directory
        // from RAVEL_USER_STORE_DIR.
        UserStore::setCurrentDirectory({});
        QCOMPARE(UserStore::current().directory(), dir.path());
        {
            // With no store argument the key works on UserStore::current().
            RegistryKey key("\\SOFTWARE\\QD\\Krvx", true);
            key.writeString("UserID", "env");
        }
        QVERIFY(QFile::exists(QDir(dir.path()).filePath("registry.json")));
        qunsetenv("RAVEL_USER_STORE_DIR");
        UserStore::setCurrentDirectory(dir.path());
    }
};

RAVEL_TEST_GUILESS_MAIN(TestUserStore)

} // namespace tst_userstore

#include "tst_userstore.moc"
