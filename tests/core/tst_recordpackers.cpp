/*
 * Tests that records are laid out and packed into the byte block the server reads. Records are
 * filled field by field, from a dataset row, or not at all, then mostly run through their Pack
 * function, which yields the record's bytes plus one trailing zero. The result is checked against
 * recorded golden files or against single bytes at known offsets. Layout descriptions drive both
 * the gap check and the tests that fill every field, so a new field is picked up there without
 * editing the test code, though the expected sizes and golden files then have to change too.
 */
#include "core/model/RecordPackers.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QtTest>
#include <algorithm>

namespace tst_recordpackers {

using namespace ravel;

// A file that cannot be opened gives an empty array, not an error of its own. The tests then fail
// on the comparison, since a packed record is never empty: a missing golden file shows up as a
// size or content mismatch.
QByteArray golden(const char* name) {
    QFile f(QStringLiteral(RAVEL_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes a field takes in the record. A ShortString has one length byte before its characters, so a
// capacity of 255 takes 256 bytes. The 0 after the switch is for a slot kind not listed here; such
// a field would make the next one look misplaced in layoutsArePacked.
int slotWidth(const PackedRecord::FieldSlot& f) {
    switch (f.slot) {
    case PackedRecord::Slot::Integer:
        return 4;
    case PackedRecord::Slot::Variant:
        return 16;
    case PackedRecord::Slot::ShortString:
        return f.capacity + 1;
    }
    return 0;
}

// The value the full golden records hold in a field: see make_packed_golden.py.
Value filled(const PackedRecord::FieldSlot& f) {
    const QString name = QLatin1String(f.name);
    // Each character is weighted by its position, so names made of the same letters in another
    // order still get different numbers. For "id_Oper" the sum is 105 + 200 + 285 + 316 + 560 +
    // 606 + 798 = 2870. Swapping two such fields therefore changes the bytes.
    qint64 code = 0;
    for (int k = 0; k < name.size(); ++k)
        code += (k + 1) * name[k].unicode();
    // The field's own name is its text, which makes a misplaced string easy to recognise in a
    // dump.
    if (f.slot == PackedRecord::Slot::ShortString)
        return Value(name);
    // Only Variant slots whose name contains "Date", in that exact case, get a date. The code is
    // added as whole days, so different codes give different dates. An Integer slot falls through
    // to the plain number whatever its name.
    if (f.slot == PackedRecord::Slot::Variant && name.contains(QLatin1String("Date")))
        return Value(DateTime::fromOle(40000.0 + static_cast<double>(code)));
    return Value(code);
}

// Pack is a template argument, so the record type and its pack function are matched at compile
// time. Fields are set through their names, as production data would be, so a wrong name or offset
// in the layout moves bytes in the result.
template <class Rec, void (*Pack)(const Rec&, Value&)> QByteArray packEveryField() {
    Rec rec;
    for (const auto& f : rec.layout())
        rec.set(QLatin1String(f.name), filled(f));
    Value packed;
    Pack(rec, packed);
    return packed.asBytes();
}

// QtTest finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data supplies the rows for the test of the same name, so the two must be renamed
// together.
class TestRecordPackers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutsArePacked_data();
    void layoutsArePacked();
    void wareLineGolden();
    void invoiceHeaderGolden();
    void arcOperFromArchiveRow();
    void everyFieldGolden_data();
    void everyFieldGolden();
    void textsCp1251CannotHoldAreRefused_data();
    void textsCp1251CannotHoldAreRefused();
    void cp1251CharactersBeyondCyrillicArePacked();
};

// The which values must match the switch in layoutsArePacked, where 4 is handled by default. Sizes
// leave out the trailing zero that packing adds.
void TestRecordPackers::layoutsArePacked_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("size");
    QTest::newRow("V_Arc_OP_Oper") << 0 << 2603;
    QTest::newRow("V_Arc_OP_Oper_Ware") << 1 << 80;
    QTest::newRow("V_WBill") << 2 << 5850;
    QTest::newRow("V_Inv") << 3 << 7599;
    QTest::newRow("V_AF") << 4 << 3054;
}

// Catches a mistyped offset: fields must follow each other with no gap or overlap and fill the record.
void TestRecordPackers::layoutsArePacked() {
    QFETCH(int, which);
    QFETCH(int, size);
    // The switch packs through the concrete type, since each Pack function takes its own record
    // class, and only then moves the record into the base pointer used by the checks below.
    std::unique_ptr<PackedRecord> rec;
    Value packed;
    switch (which) {
    case 0: {
        auto r = std::make_unique<V_Arc_OP_Oper>();
        PackArcOper(*r, packed);
        rec = std::move(r);
        break;
    }
    case 1: {
        auto r = std::make_unique<V_Arc_OP_Oper_Ware>();
        PackArcOperWare(*r, packed);
        rec = std::move(r);
        break;
    }
    case 2: {
        auto r = std::make_unique<V_WBill>();
        PackWBill(*r, packed);
        rec = std::move(r);
        break;
    }
    case 3: {
        auto r = std::make_unique<V_Inv>();
        PackInv(*r, packed);
        rec = std::move(r);
        break;
    }
    default: {
        auto r = std::make_unique<V_AF>();
        PackAF(*r, packed);
        rec = std::move(r);
        break;
    }
    }
    QCOMPARE(rec->size(), size);
    QCOMPARE(packed.asBytes().size(), size + 1);
    // A record nobody has filled packs to zeros only: empty Variants, zero integers and strings of
    // length 0.
    QCOMPARE(packed.asBytes(), QByteArray(size + 1, '\0'));
    // The layout is sorted by offset first, because the walk below relies on that order while the
    // layout itself may list fields in any. Each field must start where the previous one ended:
    // one at 91 with capacity 255 requires the next at 91 + 256 = 347.
    auto fields = rec->layout();
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    int next = 0;
    for (const auto& f : fields) {
        // The layout lists no fields for this stretch, so the walk steps over 15 * 16 = 240 bytes.
        // The skip applies only when the preceding fields end exactly at 816; otherwise the next
        // check fails.
        if (which == 0 && next == 816)
            next = 1056; // fifteen Variants nothing fills
        QVERIFY2(f.offset == next, f.name);
        next = f.offset + slotWidth(f);
    }
    QCOMPARE(next, size);
}

// Catches wrong Variant type codes, byte order or a missing trailing zero.
void TestRecordPackers::wareLineGolden() {
    V_Arc_OP_Oper_Ware rec;
    rec.set(QStringLiteral("id_OperWare"), Value(11));
    rec.set(QStringLiteral("id_Oper"), Value(22));
    rec.set(QStringLiteral("id_Measure"), Value(33));
    // The values from here on differ in kind: a negative integer, a fraction, a currency amount, a
    // default Value and an unassigned one. The last two are set separately so that the golden
    // bytes pin how each is stored.
    rec.set(QStringLiteral("id_Goods"), Value(-1));
    rec.set(QStringLiteral("AmountOper"), Value(2.5));
    rec.set(QStringLiteral("PriceOper"), Value(Currency{123456}));
    rec.set(QStringLiteral("PriceInv"), Value());
    rec.set(QStringLiteral("SummSys"), Value::unassigned());
    Value packed;
    PackArcOperWare(rec, packed);
    QCOMPARE(packed.asBytes().size(), 81);
    QCOMPARE(packed.asBytes(), golden("arc_oper_ware.bin"));
}

// Catches cp1251, string truncation to capacity, dates as OLE dates and long codes kept exact.
void TestRecordPackers::invoiceHeaderGolden() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("id_DocCur"), FieldType::Integer);
    ds.addField(QStringLiteral("id_Oper"), FieldType::Integer);
    ds.addField(QStringLiteral("Doc_Date"), FieldType::DateTime);
    ds.addField(QStringLiteral("Doc_Num"), FieldType::String, 100);
    ds.addField(QStringLiteral("id_UserCreator"), FieldType::Integer);
    ds.addField(QStringLiteral("OrgName"), FieldType::String, 255);
    ds.addField(QStringLiteral("INN"), FieldType::String, 12);
    ds.addField(QStringLiteral("KPP"), FieldType::String, 12);
    ds.addField(QStringLiteral("Buh"), FieldType::String, 255);
    ds.addField(QStringLiteral("VAT"), FieldType::Boolean);
    // The record has no such field, so fillFrom has to pass over it. KPP above is the opposite
    // case: a column that is there but is given no value.
    ds.addField(QStringLiteral("NotInTheRecord"), FieldType::String, 10);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("id_DocCur"))->setValue(Value(978));
    ds.fieldByName(QStringLiteral("id_Oper"))->setValue(Value(4242));
    ds.fieldByName(QStringLiteral("Doc_Date"))->setValue(Value(DateTime::fromDate(2024, 3, 15)));
    ds.fieldByName(QStringLiteral("Doc_Num"))->setValue(Value(QString(60, QLatin1Char('X'))));
    ds.fieldByName(QStringLiteral("id_UserCreator"))->setValue(Value(7));
    ds.fieldByName(QStringLiteral("OrgName"))->setValue(Value(QStringLiteral("ООО \"Ромашка\"")));
    ds.fieldByName(QStringLiteral("INN"))->setValue(Value(QStringLiteral("7701234567")));
    ds.fieldByName(QStringLiteral("Buh"))->setValue(Value(QStringLiteral("Иванова И.И.")));
    ds.fieldByName(QStringLiteral("VAT"))->setValue(Value(true));
    ds.post();

    V_AF rec;
    rec.fillFrom(ds);
    Value packed;
    PackAF(rec, packed);
    QCOMPARE(packed.asBytes().size(), 3055);
    QCOMPARE(packed.asBytes(), golden("af.bin"));
    QCOMPARE(static_cast<int>(packed.asBytes()[24]), 50); // the 60-character number arrives cut to 50
}

void TestRecordPackers::textsCp1251CannotHoldAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    // The expected text holds the whole code point. The emoji is two QChars in a QString, so
    // reporting half of the surrogate pair would fail this row.
    QTest::newRow("emoji") << QStringLiteral("ООО \"Ромашка\" \U0001F600")
                           << QStringLiteral("\"\U0001F600\" (U+1F600)");
    QTest::newRow("Chinese") << QStringLiteral("Поставщик 中") << QStringLiteral("\"中\" (U+4E2D)");
    // Several letters here are missing from the code page; the error must name the first, not the
    // later "ě".
    QTest::newRow("Latin letter with a hook") << QStringLiteral("Štěpán") << QStringLiteral("\"Š\" (U+0160)");
    QTest::newRow("not equal sign") << QStringLiteral("a ≠ b") << QStringLiteral("\"≠\" (U+2260)");
}

// Catches a character silently sent to the server as "?": the record is refused, naming the character and
// the field, and the field's bytes stay as they were.
void TestRecordPackers::textsCp1251CannotHoldAreRefused() {
    QFETCH(QString, text);
    QFETCH(QString, character);
    const QString message = QStringLiteral("Символ %1 поля \"%2\" нельзя записать в кодировке windows-1251");
    V_WBill rec;
    // A known earlier value makes the comparison with before meaningful: a half-written or cleared
    // field would differ from it.
    rec.set(QStringLiteral("OrgName"), Value(QStringLiteral("Прежнее")));
    const QByteArray before = rec.bytes();
    try {
        rec.set(QStringLiteral("OrgName"), Value(text));
        QFAIL("the text went into the record");
    } catch (const Error& e) {
        QCOMPARE(e.message(), message.arg(character, QStringLiteral("OrgName")));
    }
    QCOMPARE(rec.bytes(), before);

    // The same by offset, and from a dataset's row.
    try {
        // Only an offset and a capacity are passed, yet the message must still name OrgName, the
        // field at offset 91.
        rec.setShortString(91, 255, text);
        QFAIL("the text went into the record");
    } catch (const Error& e) {
        QCOMPARE(e.message(), message.arg(character, QStringLiteral("OrgName")));
    }
    ClientDataSet ds;
    ds.addField(QStringLiteral("Doc_Num"), FieldType::String, 50);
    ds.addField(QStringLiteral("Payer_Name"), FieldType::String, 255);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("Doc_Num"))->setValue(Value(QStringLiteral("15")));
    ds.fieldByName(QStringLiteral("Payer_Name"))->setValue(Value(text));
    ds.post();
    V_WBill fromRow;
    // This line proves that the call throws. The try block below repeats it only to read the
    // message and would pass silently if nothing were thrown, so the two belong together. Doc_Num
    // holds valid text, so the error must name Payer_Name.
    QVERIFY_THROWS_EXCEPTION(Error, fromRow.fillFrom(ds));
    try {
        fromRow.fillFrom(ds);
    } catch (const Error& e) {
        QCOMPARE(e.message(), message.arg(character, QStringLiteral("Payer_Name")));
    }
}

// Catches a check so strict that the code page's own signs ("№", "€", quotes, dashes) are refused, or a
// character cut off by the capacity still counted against the text.
void TestRecordPackers::cp1251CharactersBeyondCyrillicArePacked() {
    V_WBill rec;
    rec.set(QStringLiteral("Doc_Num"), Value(QStringLiteral("№ 5 — «€» Ёё")));
    const QByteArray b = rec.bytes();
    // The first byte is the length, 12, followed by one byte per character. A hex escape swallows
    // every hex digit after it, so the spaces after \xb9 and \x97 also end those escapes; keep
    // that in mind when editing the literal.
    QCOMPARE(b.mid(24, 13), QByteArray("\x0c\xb9 5 \x97 \xab\x88\xbb \xa8\xb8"));
    // Twenty digits fill the field, so the emoji lies past the capacity. The text has to be cut
    // before it is checked, otherwise this call would throw instead of storing length 20.
    rec.set(QStringLiteral("OKPO"), Value(QString(20, QLatin1Char('1')) + QStringLiteral("\U0001F600")));
    QCOMPARE(static_cast<int>(rec.bytes()[1387]), 20);
}

// Catches the goods rule not applied, and the unset Variants not left empty.
void TestRecordPackers::arcOperFromArchiveRow() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("id_Oper"), FieldType::Integer);
    ds.addField(QStringLiteral("id_Goods"), FieldType::Integer);
    ds.addField(QStringLiteral("PriceOper"), FieldType::Currency, 4);
    ds.addField(QStringLiteral("SummSys"), FieldType::Currency, 4);
    ds.addField(QStringLiteral("CheckDate"), FieldType::DateTime);
    ds.addField(QStringLiteral("Str15"), FieldType::String, 200);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("id_Oper"))->setValue(Value(5));
    ds.fieldByName(QStringLiteral("id_Goods"))->setValue(Value(9));
    ds.fieldByName(QStringLiteral("PriceOper"))->setValue(Value(Currency{10000}));
    ds.fieldByName(QStringLiteral("SummSys"))->setValue(Value(Currency{20000}));
    ds.fieldByName(QStringLiteral("Str15"))->setValue(Value(QStringLiteral("последняя")));
    ds.post();

    V_Arc_OP_Oper rec;
    rec.fillFromArchiveRow(ds);
    Value packed;
    PackArcOper(rec, packed);
    const QByteArray b = packed.asBytes();
    QCOMPARE(b.size(), 2604);
    // A Variant keeps its type code in its first bytes and its data 8 bytes further on, so the
    // field at 32 has its value at 40.
    QCOMPARE(static_cast<int>(b[32]), 3); // id_Oper: integer
    QCOMPARE(static_cast<int>(b[40]), 5);
    QCOMPARE(static_cast<int>(b[224]), 1); // PriceOper: Null because id_Goods is set
    QCOMPARE(static_cast<int>(b[272]), 1); // SummSys likewise
    QCOMPARE(static_cast<int>(b[480]), 1); // empty date: Null
    for (int off = 816; off <= 1040; off += 16)
        QCOMPARE(static_cast<int>(b[off]), 0); // never set: empty
    QCOMPARE(static_cast<int>(b[0]), 0);       // a field the row does not have stays empty
    // Str15 starts with its length at 2502: nine letters, one cp1251 byte each, with "я" as FF.
    // The byte at 2603 is already the trailing zero after the record.
    QCOMPARE(static_cast<int>(static_cast<uchar>(b[2502])), 9);
    QCOMPARE(b.mid(2503, 9), QByteArray::fromHex("EFEEF1EBE5E4EDFFFF"));
    QCOMPARE(b[2603], '\0');

    // The same row with id_Goods cleared: the price was in the dataset all along, and now it must
    // reach the record as currency instead of Null.
    ds.edit();
    ds.fieldByName(QStringLiteral("id_Goods"))->setValue(Value());
    ds.post();
    V_Arc_OP_Oper plain;
    plain.fillFromArchiveRow(ds);
    QCOMPARE(static_cast<int>(plain.bytes()[224]), 6); // currency
}

// A record type cannot be a data column, so each record is packed here and only its bytes are
// passed on. Values derive from field names, so renaming a field changes the expected bytes as
// well as the layout.
void TestRecordPackers::everyFieldGolden_data() {
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<QString>("file");
    QTest::newRow("V_Arc_OP_Oper") << packEveryField<V_Arc_OP_Oper, PackArcOper>() << "arc_oper_all.bin";
    QTest::newRow("V_Arc_OP_Oper_Ware")
        << packEveryField<V_Arc_OP_Oper_Ware, PackArcOperWare>() << "arc_oper_ware_all.bin";
    QTest::newRow("V_WBill") << packEveryField<V_WBill, PackWBill>() << "wbill_all.bin";
    QTest::newRow("V_Inv") << packEveryField<V_Inv, PackInv>() << "inv_all.bin";
    QTest::newRow("V_AF") << packEveryField<V_AF, PackAF>() << "af_all.bin";
}

// Catches a field at the wrong offset or under the wrong name: every field set, the record compared with
// the one the server's tests read back.
void TestRecordPackers::everyFieldGolden() {
    QFETCH(QByteArray, packed);
    QFETCH(QString, file);
    const QByteArray expected = golden(qPrintable(file));
    // Sizes are compared first, which keeps expected[i] in range below. The loop then reports the
    // offset of the first difference, which can be looked up in the layout.
    QCOMPARE(packed.size(), expected.size());
    for (int i = 0; i < packed.size(); ++i)
        QVERIFY2(packed[i] == expected[i], qPrintable(QStringLiteral("first difference at byte %1").arg(i)));
}

// The class is named without its namespace, so this stays inside it. The .moc include below is
// needed because a Q_OBJECT class is defined in a .cpp file, and it has to come after the class
// definition.
RAVEL_TEST_GUILESS_MAIN(TestRecordPackers)

} // namespace tst_recordpackers

#include "tst_recordpackers.moc"
