#include "server/main/service/ServerFault.h"
#include "server/main/service/packets/PackedRecordReader.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QtTest>

namespace tst_packedrecords {

using namespace ravel;
using namespace ravel::server;

using Unpacker = PackedValues (*)(const Value&);

// The records the client's tests pack, byte for byte.
Value golden(const QString& name) {
    // The server tests have no data folder of their own, so the path is cleaned before it is opened.
    QFile f(QDir::cleanPath(QStringLiteral(RAVEL_TEST_DATA "/../../core/data/") + name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden record %s", qPrintable(name));
    return Value(f.readAll());
}

// The value the full golden records hold in a field: see make_packed_golden.py.
qint64 nameCode(const QString& name) {
    qint64 code = 0;
    for (int k = 0; k < name.size(); ++k)
        code += (k + 1) * name[k].unicode();
    return code;
}

Value filled(const QString& name, const Value& got) {
    if (got.kind() == Value::Kind::String)
        return Value(name);
    if (name.contains(QLatin1String("Date")))
        return Value(DateTime::fromOle(40000.0 + static_cast<double>(nameCode(name))));
    return Value(nameCode(name));
}

// What an unset field reads as: an empty Variant, an empty text, a zero integer.
bool isBlank(const Value& v) {
    return v.isUnassigned() || (v.kind() == Value::Kind::String && v.asString().isEmpty()) ||
           (v.kind() == Value::Kind::Integer && v.asInt() == 0);
}

void checkFields(const PackedValues& got, const PackedValues& expected) {
    for (const auto& [name, value] : got) {
        const auto it = expected.find(name);
        if (it == expected.end())
            QVERIFY2(isBlank(value), qPrintable(name + QLatin1String(" = ") + value.debugText()));
        else
            QVERIFY2(value == it->second, qPrintable(name + QLatin1String(": ") + value.debugText() +
                                                     QLatin1String(" != ") + it->second.debugText()));
    }
    for (const auto& [name, value] : expected)
        QVERIFY2(got.count(name), qPrintable(name));
}

class TestPackedRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFieldRead_data();
    void everyFieldRead();
    void clientRecordsRead_data();
    void clientRecordsRead();
    void wrongSizeRefused_data();
    void wrongSizeRefused();
    void damagedRecordRefused_data();
    void damagedRecordRefused();
};

void TestPackedRecords::everyFieldRead_data() {
    QTest::addColumn<Unpacker>("unpack");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fields");
    QTest::newRow("V_Arc_OP_Oper") << &unpackArcOper << "arc_oper_all.bin" << 68;
    QTest::newRow("V_Arc_OP_Oper_Ware") << &unpackArcOperWare << "arc_oper_ware_all.bin" << 8;
    QTest::newRow("V_WBill") << &unpackWBill << "wbill_all.bin" << 34;
    QTest::newRow("V_Inv") << &unpackInv << "inv_all.bin" << 51;
    QTest::newRow("V_AF") << &unpackAF << "af_all.bin" << 23;
}

// Catches a server table that has drifted from the client's: a wrong offset, width, slot or name reads
// some other field's bytes, and a missing or extra field changes the count.
void TestPackedRecords::everyFieldRead() {
    QFETCH(Unpacker, unpack);
    QFETCH(QString, file);
    QFETCH(int, fields);
    const PackedValues got = unpack(golden(file));
    QCOMPARE(static_cast<int>(got.size()), fields);
    for (const auto& [name, value] : got)
        QVERIFY2(value == filled(name, value), qPrintable(name + QLatin1String(" = ") + value.debugText()));
}

void TestPackedRecords::clientRecordsRead_data() {
    QTest::addColumn<Unpacker>("unpack");
    QTest::addColumn<QString>("file");
    QTest::addColumn<PackedValues>("expected");
    QTest::newRow("ware line: double, currency, Null, empty")
        << &unpackArcOperWare << "arc_oper_ware.bin"
        << PackedValues{{"id_OperWare", Value(11)}, {"id_Oper", Value(22)},
                        {"id_Measure", Value(33)},  {"id_Goods", Value(-1)},
                        {"AmountOper", Value(2.5)}, {"PriceOper", Value(Currency{123456})},
                        {"PriceInv", Value()},      {"SummSys", Value::unassigned()}};
    QTest::newRow("VAT invoice: cp1251, cut text, date, long code, Boolean")
        << &unpackAF << "af.bin"
        << PackedValues{{"id_DocCur", Value(978)},
                        {"id_Oper", Value(4242)},
                        {"Doc_Date", Value(DateTime::fromDate(2024, 3, 15))},
                        {"Doc_Num", Value(QString(50, QLatin1Char('X')))},
                        {"id_UserCreator", Value(7)},
                        {"OrgName", Value(QStringLiteral("ООО \"Ромашка\""))},
                        {"INN", Value(Currency{Q_INT64_C(77012345670000)})},
                        {"KPP", Value()},
                        {"Buh", Value(QStringLiteral("Иванова И.И."))},
                        {"VAT", Value(true)}};
}

// Catches a reader that decodes a Variant type, the byte order, cp1251 or the length byte differently
// from the packer; every field not listed must read as never set.
void TestPackedRecords::clientRecordsRead() {
    QFETCH(Unpacker, unpack);
    QFETCH(QString, file);
    QFETCH(PackedValues, expected);
    checkFields(unpack(golden(file)), expected);
}

void TestPackedRecords::wrongSizeRefused_data() {
    QTest::addColumn<Unpacker>("unpack");
    QTest::addColumn<Value>("packed");
    QTest::addColumn<QString>("message");
    const QByteArray ware = golden(QStringLiteral("arc_oper_ware.bin")).asBytes();
    QTest::newRow("without the trailing zero")
        << &unpackArcOperWare << Value(ware.left(80))
        << "Запись V_Arc_OP_Oper_Ware должна занимать 81 байт, получено 80";
    QTest::newRow("one byte long") << &unpackArcOperWare << Value(ware + '\0')
                                   << "Запись V_Arc_OP_Oper_Ware должна занимать 81 байт, получено 82";
    QTest::newRow("another record") << &unpackWBill << golden(QStringLiteral("af.bin"))
                                    << "Запись V_WBill должна занимать 5851 байт, получено 3055";
    QTest::newRow("empty") << &unpackInv << Value(QByteArray())
                           << "Запись V_Inv должна занимать 7600 байт, получено 0";
    QTest::newRow("not bytes") << &unpackArcOper << Value(QStringLiteral("x"))
                               << "Запись V_Arc_OP_Oper должна быть передана массивом байт";
}

// Catches a reader that reads past a short buffer or takes a record of another kind.
void TestPackedRecords::wrongSizeRefused() {
    QFETCH(Unpacker, unpack);
    QFETCH(Value, packed);
    QFETCH(QString, message);
    try {
        unpack(packed);
        QFAIL("accepted");
    } catch (const ServerFault& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestPackedRecords::damagedRecordRefused_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<char>("byte");
    QTest::addColumn<QString>("field");
    QTest::newRow("unknown Variant type") << 3038 << char(99) << "VAT";
    QTest::newRow("text longer than its capacity") << 24 << char(51) << "Doc_Num";
}

// Catches a reader that hands garbage on as a value instead of refusing the record.
void TestPackedRecords::damagedRecordRefused() {
    QFETCH(int, offset);
    QFETCH(char, byte);
    QFETCH(QString, field);
    QByteArray b = golden(QStringLiteral("af.bin")).asBytes();
    b[offset] = byte;
    try {
        unpackAF(Value(b));
        QFAIL("accepted");
    } catch (const ServerFault& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Запись V_AF повреждена")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QLatin1Char('"') + field + QLatin1Char('"')), qPrintable(e.message()));
    }
}

RAVEL_TEST_GUILESS_MAIN(TestPackedRecords)

} // namespace tst_packedrecords

#include "tst_packedrecords.moc"
