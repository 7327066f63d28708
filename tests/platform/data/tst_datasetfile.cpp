/*
 * Checks the binary form in which ClientDataSet saves itself: what a save and a load must keep,
 * and which bytes a load must refuse. The round trips edit a ledger, save it to bytes or to a
 * temporary file and compare a second dataset with the first. The refusal tests start from one
 * tiny valid file, damage it at computed offsets and expect a DataSetError. A CRC-32 fills the
 * last four bytes, so damage meant for the payload checks needs a fresh checksum first.
 */
#include "DataSetFixtures.h"
#include "platform/data/DataSetFile.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace tst_datasetfile {

using namespace ravel;
using namespace ravel::test;

// Qt Test runs the private slots as tests and pairs refused() with refused_data() by the suffix,
// once for each row. Renaming one without the other leaves refused() without its data.
class TestDataSetFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsRowsLogAndIndexes();
    void roundTripThroughFile();
    void loadIntoDeclaredFields();
    void refused_data();
    void refused();
    void everyTruncationAndFlipIsRefused();
    void missingFileIsAnError();
};

// An edited ledger: one row modified, one deleted, one inserted, sorted by a named index.
void editLedger(ClientDataSet& ds) {
    ds.setData(ledgerPacket());
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName(QStringLiteral("Name"))->setValue("Plantain");
    ds.post();
    ds.setRecNo(3);
    ds.deleteRecord();
    ds.append();
    ds.fieldByName(QStringLiteral("id"))->setValue(7);
    ds.fieldByName(QStringLiteral("Amount"))->setValue(Currency{-1});
    ds.post();
    // The index comes last: with it active earlier, record numbers 2 and 3 would count in Name
    // order and pick other rows.
    ds.addIndex(QStringLiteral("ixName"), QStringLiteral("Name"), QString(), QStringLiteral("Name"));
    ds.setIndexName(QStringLiteral("ixName"));
}

// Bitwise CRC-32 with the reflected polynomial, starting from all ones and inverted at the end.
// Empty input gives 0, and "123456789" gives 0xCBF43926.
quint32 crc32(const QByteArray& b) {
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : b) {
        // The cast matters where char is signed: a byte such as 0xD0 would otherwise be
        // sign-extended and change the upper 24 bits of c as well.
        c ^= static_cast<quint8>(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Replaces the checksum so that the payload checks run.
QByteArray resealed(QByteArray file) {
    file.chop(4);
    // Swapped to little-endian first, so appending the raw memory gives the same four bytes on any
    // host.
    const quint32 le = qToLittleEndian(crc32(file));
    file.append(reinterpret_cast<const char*>(&le), 4);
    return file;
}

// One row and two fields with short names keep the file small enough to damage byte by byte. The
// offsets in refused_data() depend on these names and their order, so a change here moves them.
QByteArray smallFile() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    ds.addField(QStringLiteral("Name"), FieldType::String, 10);
    ds.createDataSet();
    ds.append();
    ds.field(0)->setValue(1);
    ds.field(1)->setValue("абв");
    ds.post();
    return ds.saveToBytes();
}

void TestDataSetFile::roundTripKeepsRowsLogAndIndexes() {
    ClientDataSet ds;
    editLedger(ds);
    const QByteArray bytes = ds.saveToBytes();
    QVERIFY(bytes.startsWith("RVDS"));

    ClientDataSet copy;
    copy.loadFromBytes(bytes);
    QCOMPARE(copy.fieldDefs(), ds.fieldDefs());
    QCOMPARE(copy.data(), ds.data());
    // One modified, one deleted and one inserted row.
    QCOMPARE(copy.changeCount(), 3);
    QCOMPARE(copy.delta(), ds.delta()); // old values and deleted rows came along
    QCOMPARE(copy.indexName(), QStringLiteral("ixName"));
    QCOMPARE(ids(copy), ids(ds));
    // Undoing the loaded log must give back the starting packet, which works only if the old
    // values and the deleted row were in the file.
    copy.cancelUpdates();
    copy.setIndexName(QString());
    QCOMPARE(copy.data(), ledgerPacket());
}

void TestDataSetFile::roundTripThroughFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Архив 1.aex"));
    ClientDataSet ds;
    editLedger(ds);
    // Merging accepts the edits and empties the log, hence the change count of 0 after loading.
    ds.mergeChangeLog();
    ds.saveToFile(path);
    ClientDataSet copy;
    copy.loadFromFile(path);
    QCOMPARE(copy.data(), ds.data());
    QCOMPARE(copy.changeCount(), 0);
    QCOMPARE(copy.state(), DataSetState::Browse);
}

void TestDataSetFile::loadIntoDeclaredFields() {
    ClientDataSet ds;
    ds.setData(ledgerPacket());
    const QByteArray bytes = ds.saveToBytes();
    ClientDataSet decl;
    // Declared in another order than the expected values would suggest by accident: Amount is
    // field 0 and Name is field 1. Fields of the file that are not declared here are left out, so
    // the count stays 2.
    decl.addField(QStringLiteral("Amount"), FieldType::Currency);
    decl.addField(QStringLiteral("Name"), FieldType::String, 50);
    decl.loadFromBytes(bytes);
    QCOMPARE(decl.fieldCount(), 2);
    QCOMPARE(decl.valueAt(0, 0), Value(Currency{125000}));
    QCOMPARE(decl.valueAt(1, 1), Value("Banana"));
}

void TestDataSetFile::refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray good = smallFile();
    QByteArray newer = good;
    // The checksum is left stale on purpose: the expected message is about the version, so the
    // version has to be checked before the checksum.
    newer[4] = 2;
    QByteArray badType = good;
    badType[16 + 4 + 4 + 2] = char(200); // the first field's type byte, after its 2-byte name "id"
    QByteArray hugeRows = good;
    // Skips the 16-byte header, a 4-byte count and both field records. Each record is a 4-byte
    // length, the name, a type byte and two 4-byte values: 15 bytes for "id" and 17 for "Name", so
    // the row count starts at 16 + 4 + 15 + 17 = 52.
    const int rowCountAt = 16 + 4 + (4 + 2 + 1 + 4 + 4) + (4 + 4 + 1 + 4 + 4);
    // The top byte of the little-endian count, which turns 1 row into 0x7f000001, over two
    // billion. The loader must compare that with the bytes left.
    hugeRows[rowCountAt + 3] = char(0x7f);
    QByteArray badStatus = good;
    badStatus[rowCountAt + 4] = char(9);

    QTest::newRow("empty") << QByteArray() << "Это не файл данных программы";
    QTest::newRow("other file") << QByteArray("PK\x03\x04 some zip") << "Это не файл данных программы";
    QTest::newRow("header only") << good.left(10) << "записан не полностью";
    QTest::newRow("cut in the rows") << good.left(good.size() - 10) << "записан не полностью";
    QTest::newRow("checksum missing") << good.left(good.size() - 4) << "записан не полностью";
    QTest::newRow("data after the end") << good + "xxxxx"
                                        << "лишние данные после конца";
    QTest::newRow("newer version") << newer << "Версия файла данных 2 не поддерживается";
    // The replacement has the same length, so the size checks pass and only the checksum can
    // notice it.
    QTest::newRow("flipped byte") << QByteArray(good).replace("id", "ix") << "контрольная сумма не сходится";
    QTest::newRow("unknown field type") << resealed(badType) << "неизвестный тип поля 200";
    QTest::newRow("row count beyond the data") << resealed(hugeRows) << "больше, чем данных";
    QTest::newRow("bad row status") << resealed(badStatus) << "неверное состояние строки 1";
}

void TestDataSetFile::refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    ClientDataSet ds;
    // Filled beforehand so that a load which clears or half replaces the rows before failing shows
    // up in the record count below.
    ds.setData(ledgerPacket());
    try {
        ds.loadFromBytes(bytes);
        QFAIL("loaded");
    } catch (const DataSetError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(ds.recordCount(), 6); // a refused file leaves the dataset as it was
}

// Guards against reads past the end: every prefix and every single-byte change must fail cleanly.
void TestDataSetFile::everyTruncationAndFlipIsRefused() {
    const QByteArray good = smallFile();
    for (int n = 0; n < good.size(); ++n) {
        ClientDataSet ds;
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.loadFromBytes(good.left(n)));
    }
    for (int i = 0; i < good.size(); ++i) {
        QByteArray bad = good;
        // The mask is not zero, so each byte really changes. In the last four bytes the flip hits
        // the stored checksum itself; resealing then restores the good file, which is why a
        // successful load is allowed below.
        bad[i] = static_cast<char>(bad[i] ^ 0x5a);
        ClientDataSet ds;
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.loadFromBytes(bad));
        // With the checksum resealed the payload checks alone must hold: no crash, an error or a load.
        try {
            ds.loadFromBytes(resealed(bad));
        } catch (const DataSetError&) {
        }
    }
}

void TestDataSetFile::missingFileIsAnError() {
    ClientDataSet ds;
    try {
        ds.loadFromFile(QStringLiteral("/nonexistent/x.ads"));
        QFAIL("loaded");
    } catch (const DataSetError& e) {
        // Would catch the system's English reason inside the Russian message.
        QCOMPARE(e.message(),
                 QStringLiteral("Не удалось открыть файл «/nonexistent/x.ads»: папка не найдена"));
    }
}

RAVEL_TEST_GUILESS_MAIN(TestDataSetFile)

} // namespace tst_datasetfile

#include "tst_datasetfile.moc"
