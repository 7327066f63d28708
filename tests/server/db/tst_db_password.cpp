/*
 * Checks PasswordHash from three sides: pbkdf2 against fixed expected output, verify against a
 * hash that make has just produced, and two results of make against each other. The fixed output
 * matters because make and verify could agree with each other and still compute something else.
 * QtTest fills a table from each slot ending in _data and runs the slot of the same name once per
 * row.
 */
#include "server/db/PasswordHash.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_db_password {

using namespace ravel::server;

class TestDbPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownVectors_data();
    void knownVectors();
    void verify_data();
    void verify();
    void saltsDiffer();
};

void TestDbPassword::knownVectors_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("hex");
    // RFC 7914, section 11: 64 bytes, i.e. two blocks of SHA-256.
    QTest::newRow("rfc 7914 c=1") << QByteArray("passwd") << QByteArray("salt") << 1
                                  << QByteArray(
                                         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("rfc 7914 c=80000")
        << QByteArray("Password") << QByteArray("NaCl") << 80000
        << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                      "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    QTest::newRow("utf-8 password")
        << QString("пароль").toUtf8() << QByteArray("0123456789abcdef") << 1000
        << QByteArray("2b694d71e732ca2aed31c46b9acaca213c39d05263d980f432a720073eb574f7");
}

void TestDbPassword::knownVectors() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, hex);
    // The requested length comes from the row: two hex digits are one byte, so 128 digits ask for
    // 64 bytes and the 64 digits of the utf-8 row for 32. toHex() writes lower case, so expected
    // strings must too.
    QCOMPARE(PasswordHash::pbkdf2(password, salt, iterations, int(hex.size() / 2)).toHex(), hex);
}

void TestDbPassword::verify_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tamper"); // 0 none, 1 salt, 2 hash, 3 iterations, 4 empty salt
    QTest::addColumn<bool>("ok");
    QTest::newRow("right") << "Секрет 1" << 0 << true;
    QTest::newRow("wrong") << "Секрет 2" << 0 << false;
    QTest::newRow("case matters") << "секрет 1" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("tampered salt") << "Секрет 1" << 1 << false;
    QTest::newRow("tampered hash") << "Секрет 1" << 2 << false;
    QTest::newRow("other iterations") << "Секрет 1" << 3 << false;
    QTest::newRow("no salt") << "Секрет 1" << 4 << false;
}

void TestDbPassword::verify() {
    QFETCH(QString, typed);
    QFETCH(int, tamper);
    QFETCH(bool, ok);
    // Made anew for each row, so the tampering below can't leak into the next one.
    PasswordHash h = PasswordHash::make("Секрет 1", 50);
    QCOMPARE(h.hash.size(), PasswordHash::HashBytes);
    QCOMPARE(h.salt.size(), PasswordHash::SaltBytes);
    QCOMPARE(h.iterations, 50);
    // The first three changes are minimal: one bit of the salt, one bit of the hash, or 51
    // iterations for 50.
    if (tamper == 1)
        h.salt[0] = char(h.salt[0] ^ 1);
    else if (tamper == 2)
        h.hash[31] = char(h.hash[31] ^ 0x80);
    else if (tamper == 3)
        h.iterations = 51;
    else if (tamper == 4)
        h.salt.clear();
    QCOMPARE(PasswordHash::verify(typed, h.hash, h.salt, h.iterations), ok);
}

void TestDbPassword::saltsDiffer() {
    // Two users with one password must not share a hash.
    const PasswordHash a = PasswordHash::make("admin", 10);
    // Password and iteration count equal those of the first call, which leaves the salt to make
    // the hashes differ.
    const PasswordHash b = PasswordHash::make("admin", 10);
    QVERIFY(a.salt != b.salt);
    QVERIFY(a.hash != b.hash);
}

RAVEL_TEST_GUILESS_MAIN(TestDbPassword)

} // namespace tst_db_password

#include "tst_db_password.moc"
