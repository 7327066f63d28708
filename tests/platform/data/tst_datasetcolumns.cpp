// A dataset's rows are stored by column; these cases would break if a cell came back of another kind,
// an edit landed in the wrong row, or a file of the first version stopped loading.
#include "DataSetFixtures.h"
#include "platform/data/DataSetError.h"
#include "tests/support/TestMain.h"

#include <QtEndian>
#include <QtTest>
#include <functional>

namespace tst_datasetcolumns {

using namespace ravel;
using namespace ravel::test;

// The expected answers come from outside the column store: the packet that was loaded, lists
// written out, a plain loop in the test, or bytes laid down by hand. Row numbers differ by call,
// which is easy to trip over here: valueAt() counts the view from 0, setRecNo() and recNo() from
// 1.
class TestDataSetColumns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nullEmptyTextAndUnassignedStayApart();
    void editsAfterSortAndFilter_data();
    void editsAfterSortAndFilter();
    void currencySumsAreExact_data();
    void currencySumsAreExact();
    void sumOverflowIsAnError();
    void sumsAndRangesOfLongColumnsMatchALoop();
    void sumsFollowTheViewThroughChanges();
    void calculatedFieldsOfStoredRows();
    void calculatedColumnsOfALoadThenEdited();
    void firstVersionFileLoads();
};

// Puts Null, unassigned, empty and real values above one another in the same columns, so that a
// column remembering only "has a value or not" could not give all of them back.
DataPacket mixedPacket() {
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FieldKey},
                {QStringLiteral("Txt"), FieldType::String, 0, 0},
                {QStringLiteral("Num"), FieldType::Integer, 0, 0},
                {QStringLiteral("Blob"), FieldType::Bytes, 0, 0}};
    // The explicit length 2 is needed, because the bytes start with a zero and would otherwise end
    // there. The 70000 bytes of the last row are more than a 16-bit length can hold.
    p.rows = {{Value(1), Value(), Value(), Value(QByteArray("\0a", 2))},
              {Value(2), Value(QString()), Value::unassigned(), Value(QByteArray())},
              {Value(3), Value::unassigned(), Value(0), Value()},
              {Value(4), Value(QString(5000, QChar(u'щ'))), Value(-1), Value(QByteArray(70000, '\xff'))}};
    return p;
}

// A little writer of the first file version, straight from its layout, so the reader is checked against
// the layout and not against our own writer.
class V1File {
public:
    // T decides how many bytes are written, so callers name it: put<quint8>(1) adds one byte where
    // a bare put(1) would add four.
    template <typename T> void put(T v) {
        const T le = qToLittleEndian(v);
        body.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    // The length counts UTF-8 bytes, not characters, and no terminator follows. Byte fields are
    // written with it as well, zeros included.
    void text(const QByteArray& utf8) {
        put<quint32>(static_cast<quint32>(utf8.size()));
        body.append(utf8);
    }
    // Wraps the body in the file's frame: four letters, version, body length, body, checksum. The
    // length covers the body alone, while the checksum covers all that stands before it, header
    // included, so it has to be computed last. The body itself is left as it is.
    QByteArray sealed() const {
        QByteArray file("RVDS");
        const quint32 version = qToLittleEndian<quint32>(1);
        const quint64 length = qToLittleEndian<quint64>(static_cast<quint64>(body.size()));
        file.append(reinterpret_cast<const char*>(&version), 4);
        file.append(reinterpret_cast<const char*>(&length), 8);
        file.append(body);
        // Plain CRC-32, bit by bit: all ones to start with, inverted at the end.
        quint32 c = 0xFFFFFFFFu;
        for (const char ch : file) {
            // Without the cast a byte from 0x80 up would be sign-extended where char is signed and
            // disturb the upper 24 bits.
            c ^= static_cast<quint8>(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        const quint32 crc = qToLittleEndian(c ^ 0xFFFFFFFFu);
        file.append(reinterpret_cast<const char*>(&crc), 4);
        return file;
    }
    QByteArray body;
};

void TestDataSetColumns::nullEmptyTextAndUnassignedStayApart() {
    ClientDataSet ds;
    const DataPacket p = mixedPacket();
    ds.setData(p);
    QCOMPARE(ds.valueAt(0, 1).kind(), Value::Kind::Null);
    QCOMPARE(ds.valueAt(1, 1), Value(QString()));
    QCOMPARE(ds.valueAt(2, 1).kind(), Value::Kind::Unassigned);
    QCOMPARE(ds.valueAt(1, 2).kind(), Value::Kind::Unassigned);
    QCOMPARE(ds.valueAt(0, 3), Value(QByteArray("\0a", 2)));
    QCOMPARE(ds.data(), p);

    // An edit of another field leaves them as they were, in the row and in the change packet.
    ds.setRecNo(2);
    // Record 2 is rows[1], the one holding an empty text, an unassigned number and empty bytes.
    ds.edit();
    ds.fieldByName(QStringLiteral("id"))->setValue(20);
    ds.post();
    const ChangePacket d = ds.delta();
    QCOMPARE(d.changes.size(), 1);
    QCOMPARE(d.changes[0].oldValues, p.rows[1]);
    Row now = p.rows[1];
    now[0] = Value(20);
    QCOMPARE(d.changes[0].newValues, now);
    // One flag per field, in field order; the fields that were only carried along must not count
    // as changed.
    QCOMPARE(d.changes[0].changed, (QVector<bool>{true, false, false, false}));
    ds.cancelUpdates();
    QCOMPARE(ds.data(), p);
}

void TestDataSetColumns::editsAfterSortAndFilter_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<Value>("value");
    QTest::addColumn<QList<int>>("visible"); // ids in view order after the post

    // Ledger sorted by Name without case, filtered to Active rows: apple 1, cherry 3, 6 (no name) first.
    QTest::newRow("rename moves the row") << "Name" << Value("zebra") << QList<int>{6, 3, 1};
    // The edited row is stored before the row with id 6 and ties with it, yet comes after it: here
    // the posted row goes behind its equal, not back to stored order.
    QTest::newRow("name to null goes after the other null") << "Name" << Value() << QList<int>{6, 1, 3};
    QTest::newRow("leaving the filter") << "Active" << Value(false) << QList<int>{6, 3};
    QTest::newRow("a field outside index and filter")
        << "Amount" << Value(Currency{7}) << QList<int>{6, 1, 3};
}

void TestDataSetColumns::editsAfterSortAndFilter() {
    QFETCH(QString, field);
    QFETCH(Value, value);
    QFETCH(QList<int>, visible);
    ClientDataSet ds;
    ds.setData(ledgerPacket());
    ds.addIndex(QStringLiteral("ix"), QStringLiteral("Name"), QString(), QStringLiteral("Name"));
    ds.setIndexName(QStringLiteral("ix"));
    ds.setFilter(QStringLiteral("Active = TRUE"));
    ds.setFiltered(true);
    QCOMPARE(ids(ds), (QList<int>{6, 1, 3}));

    QVERIFY(ds.locate(QStringLiteral("id"), Value(1)));
    const Row before = ledgerPacket().rows[0];
    ds.edit();
    ds.fieldByName(field)->setValue(value);
    ds.post();
    QCOMPARE(ids(ds), visible);

    // The stored row changed in that one cell, the others not at all.
    ds.setFiltered(false);
    ds.setIndexName(QString());
    const DataPacket after = ds.data();
    QVector<Row> expected = ledgerPacket().rows.toRows();
    // Row 0 is the one with id 1 that was edited; every other cell keeps its fixture value.
    expected[0][ds.fieldIndex(field)] = value;
    QCOMPARE(after.rows.toRows(), expected);
    const ChangePacket d = ds.delta();
    QCOMPARE(d.changes.size(), 1);
    QCOMPARE(d.changes[0].oldValues, before);
    QCOMPARE(d.changes[0].newValues, expected[0]);
}

void TestDataSetColumns::currencySumsAreExact_data() {
    QTest::addColumn<QVector<Value>>("amounts");
    QTest::addColumn<Value>("sum");
    // 0.0001 has no exact binary form, so 30001 of them added as doubles could drift; in units the
    // answer is plainly 30001.
    QVector<Value> tenThousandths(30001, Value(Currency{1}));
    QTest::newRow("thirty thousand ten-thousandths") << tenThousandths << Value(Currency{30001});
    // Near 9e17 neighbouring doubles lie 128 apart, so the -1 and the +23 would vanish in a
    // floating sum; the exact one ends in 22.
    QTest::newRow("large amounts, nulls skipped")
        << QVector<Value>{Value(Currency{900000000000000000}), Value(), Value(Currency{-1}),
                          Value(Currency{23})}
        << Value(Currency{900000000000000022});
    // A sum over no values is Null, not zero.
    QTest::newRow("only nulls") << QVector<Value>{Value(), Value()} << Value();
}

void TestDataSetColumns::currencySumsAreExact() {
    QFETCH(QVector<Value>, amounts);
    QFETCH(Value, sum);
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, 0},
                {QStringLiteral("Amount"), FieldType::Currency, 0, 0}};
    for (int i = 0; i < amounts.size(); ++i)
        p.rows.append({Value(i), amounts[i]});
    ClientDataSet ds;
    ds.setData(p);
    QCOMPARE(ds.aggregate(QStringLiteral("SUM(Amount)")), sum);

    // Over a filtered view, with the row being edited counted at its new amount.
    ds.setFilter(QStringLiteral("id < 2"));
    // Rows 0 and 1 are left. The edit below is not posted, so the aggregate has to take row 0 from
    // the edit buffer. For the first data row that makes 5 + 1 = 6 units over two values; where
    // row 1 is Null it is 5 over one.
    ds.setFiltered(true);
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("Amount"))->setValue(Currency{5});
    Currency expected{5};
    if (amounts.size() > 1 && !amounts[1].isNull())
        expected += amounts[1].asCurrency();
    QCOMPARE(ds.aggregate(QStringLiteral("SUM(Amount)")), Value(expected));
    QCOMPARE(ds.aggregate(QStringLiteral("COUNT(Amount)")),
             Value(qint64(amounts.size() > 1 && !amounts[1].isNull() ? 2 : 1)));
}

void TestDataSetColumns::sumOverflowIsAnError() {
    DataPacket p;
    p.fields = {{QStringLiteral("Amount"), FieldType::Currency, 0, 0},
                {QStringLiteral("Qty"), FieldType::Integer, 0, 0}};
    // Both columns add big + 6, which is Max + 1, the smallest overflow there is.
    const qint64 big = std::numeric_limits<qint64>::max() - 5;
    p.rows = {{Value(Currency{big}), Value(big)}, {Value(Currency{6}), Value(qint64(6))}};
    ClientDataSet ds;
    ds.setData(p);
    for (const char* expr : {"SUM(Amount)", "SUM(Qty)"}) {
        try {
            ds.aggregate(QString::fromLatin1(expr));
            QFAIL("an overflowing sum was answered");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("вне допустимого диапазона")),
                     qPrintable(e.message()));
        }
    }
    // Counting adds nothing up, so the values' sum does not matter to it.
    QCOMPARE(ds.aggregate(QStringLiteral("COUNT(Amount)")), Value(qint64(2)));
    QCOMPARE(ds.aggregate(QStringLiteral("COUNT(Qty)")), Value(qint64(2)));
}

// Sums over a whole table and filters of a number or date column against constants read the columns
// straight along; their answers must be a plain loop's over the same rows: the Nulls skipped, the floats
// added in row order, a sparse column's values at their rows, a filtered view summed row by row.
void TestDataSetColumns::sumsAndRangesOfLongColumnsMatchALoop() {
    constexpr int Rows = 3000;
    const qint64 day0 = DateTime::fromDate(2024, 1, 1).ms;
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, 0},
                {QStringLiteral("Price"), FieldType::Float, 0, 0},
                {QStringLiteral("Rare"), FieldType::Integer, 0, 0},
                {QStringLiteral("Dt"), FieldType::DateTime, 0, 0},
                {QStringLiteral("Amount"), FieldType::Currency, 0, 0}};
    const auto price = [](int i) { return i % 7 == 0 ? Value() : Value((i % 100) * 0.37); };
    // Rows 0, 5, 10 and so on have a value, the others Null. From row 2150 the value exceeds a
    // signed 32-bit number.
    const auto rare = [](int i) { return i % 5 == 0 ? Value(qint64(i) * 1000003) : Value(); };
    // The days repeat after 400 rows, so February 2024 (days 31 to 59) comes up again and again
    // and the date filter keeps eight separate runs of rows.
    const auto date = [&](int i) { return Value(DateTime{day0 + qint64(i % 400) * DateTime::MsPerDay}); };
    const auto amount = [](int i) { return i % 3 == 0 ? Value() : Value(Currency{qint64(i) * 12345 - 900000}); };
    for (int i = 0; i < Rows; ++i)
        p.rows.append({Value(i), price(i), rare(i), date(i), amount(i)});
    ClientDataSet ds;
    ds.setData(p);

    double priceSum = 0;
    qint64 priceCount = 0, rareSum = 0, rareCount = 0, amountSum = 0;
    // Adds in row order because a floating sum depends on the order of its terms.
    for (int i = 0; i < Rows; ++i) {
        if (!price(i).isNull()) {
            priceSum += price(i).asFloat();
            ++priceCount;
        }
        if (!rare(i).isNull()) {
            rareSum += rare(i).asInt();
            ++rareCount;
        }
        if (!amount(i).isNull())
            amountSum += amount(i).asCurrency().units;
    }
    QCOMPARE(ds.aggregate(QStringLiteral("SUM(Price)")).toDouble(), priceSum);
    QCOMPARE(ds.aggregate(QStringLiteral("COUNT(Price)")).toInt(), priceCount);
    QCOMPARE(ds.aggregate(QStringLiteral("SUM(Rare)")).toInt(), rareSum);
    QCOMPARE(ds.aggregate(QStringLiteral("COUNT(Rare)")).toInt(), rareCount);
    QCOMPARE(ds.aggregate(QStringLiteral("SUM(Amount)")), Value(Currency{amountSum}));

    struct Range {
        const char* filter;
        std::function<bool(int)> keeps;
    };
    const qint64 feb = DateTime::fromDate(2024, 2, 1).ms, mar = DateTime::fromDate(2024, 3, 1).ms;
    // Null fails every comparison in these filters, <> included, hence the isNull() test for the
    // nullable columns. The Rare bound is met exactly: row 1000 holds 1000 * 1000003 = 1000003000
    // and stays in, while row 0 holds 0 and falls to the > 5.
    const QVector<Range> ranges{
        {"[Price] >= 10 AND [Price] < 20",
         [&](int i) { return !price(i).isNull() && price(i).asFloat() >= 10 && price(i).asFloat() < 20; }},
        {"Price > 30", [&](int i) { return !price(i).isNull() && price(i).asFloat() > 30; }},
        {"Price = 3.7", [&](int i) { return !price(i).isNull() && price(i).asFloat() == 3.7; }},
        {"Price <> 0", [&](int i) { return !price(i).isNull() && price(i).asFloat() != 0; }},
        {"[Rare] <= 1000003000 AND Rare > 5",
         [&](int i) { return !rare(i).isNull() && rare(i).asInt() <= 1000003000 && rare(i).asInt() > 5; }},
        {"id >= 10 AND id < 2990 AND id <> 500", [](int i) { return i >= 10 && i < 2990 && i != 500; }},
        {"Dt >= '01.02.2024' AND Dt < '01.03.2024'", [&](int i) {
             const qint64 ms = date(i).asDateTime().ms;
             return ms >= feb && ms < mar;
         }}};
    for (const Range& r : ranges) {
        ds.setFilter(QString::fromLatin1(r.filter));
        ds.setFiltered(true);
        // The id equals the stored row number, so the ids tell which rows the filter kept and in
        // which order.
        QVector<int> kept;
        for (int i = 0; i < ds.visibleRowCount(); ++i)
            kept.append(static_cast<int>(ds.valueAt(i, 0).toInt()));
        QVector<int> expected;
        double keptPrice = 0;
        for (int i = 0; i < Rows; ++i)
            if (r.keeps(i)) {
                expected.append(i);
                if (!price(i).isNull())
                    keptPrice += price(i).asFloat();
            }
        QCOMPARE(kept, expected);
        QCOMPARE(ds.aggregate(QStringLiteral("SUM(Price)")).toDouble(), keptPrice);
        ds.setFiltered(false);
    }
}

// A table neither filtered nor sorted is summed and counted straight along its columns; every change that
// reshapes the view (an insert in the middle, an append, a delete, a cancel, a sort, a filter, a revert)
// must leave the sums and counts a loop over the visible rows gives, the row being edited at its buffer.
void TestDataSetColumns::sumsFollowTheViewThroughChanges() {
    constexpr int Rows = 200;
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, 0},
                {QStringLiteral("Amount"), FieldType::Currency, 0, 0},
                {QStringLiteral("Price"), FieldType::Float, 0, 0},
                {QStringLiteral("Name"), FieldType::String, 0, 0}};
    for (int i = 0; i < Rows; ++i)
        p.rows.append({Value(i), i % 4 == 0 ? Value() : Value(Currency{qint64(i) * 101}),
                       i % 9 == 0 ? Value() : Value(i * 0.25),
                       i % 6 == 0 ? Value() : Value(QStringLiteral("n%1").arg(i))});
    ClientDataSet ds;
    ds.setData(p);
    // Recomputes every figure from the visible rows, cell by cell, and holds the aggregates
    // against it. Called after each step, with the step's name as the failure text.
    auto checkSums = [&](const char* step) {
        qint64 amount = 0, amounts = 0, prices = 0, names = 0;
        double price = 0;
        for (int v = 0; v < ds.visibleRowCount(); ++v) {
            // An open edit or insert lives in the fields, not yet in the rows, so the current row
            // is read through field(). recNo() starts at 1, v at 0.
            const bool current = ds.state() != DataSetState::Browse && v == ds.recNo() - 1;
            auto cell = [&](int f) { return current ? ds.field(f)->value() : ds.valueAt(v, f); };
            if (!cell(1).isNull()) {
                amount += cell(1).asCurrency().units;
                ++amounts;
            }
            if (!cell(2).isNull()) {
                price += cell(2).asFloat();
                ++prices;
            }
            names += cell(3).isNull() ? 0 : 1;
        }
        const Value sum = ds.aggregate(QStringLiteral("SUM(Amount)"));
        // With no amount counted the sum must be Null; a zero total from real amounts is another
        // thing.
        QVERIFY2(sum == (amounts ? Value(Currency{amount}) : Value()), step);
        QVERIFY2(ds.aggregate(QStringLiteral("COUNT(Amount)")) == Value(amounts), step);
        // Compared with ==, so the loop adds in view order to agree to the last bit.
        QVERIFY2(ds.aggregate(QStringLiteral("SUM(Price)")).toDouble() == price, step);
        QVERIFY2(ds.aggregate(QStringLiteral("COUNT(Price)")) == Value(prices), step);
        QVERIFY2(ds.aggregate(QStringLiteral("COUNT(Name)")) == Value(names), step);
    };
    // The order matters: a step starts from the state the one before it left, so "the insert
    // posted" needs the open insert, and "the edit reverted" needs the posted edit of record 3.
    const QVector<std::pair<const char*, std::function<void()>>> steps{
        {"as loaded", [] {}},
        {"a row inserted in the middle, being edited",
         [&] {
             ds.setRecNo(50);
             ds.insert();
             ds.field(0)->setValue(1000);
             ds.field(1)->setValue(Currency{7});
         }},
        {"the insert posted", [&] { ds.post(); }},
        {"a row appended", [&] {
             ds.append();
             ds.field(1)->setValue(Currency{-3});
             ds.field(3)->setValue(QStringLiteral("new"));
             ds.post();
         }},
        {"a row deleted", [&] {
             ds.setRecNo(10);
             ds.deleteRecord();
         }},
        {"an append cancelled", [&] {
             ds.append();
             ds.field(1)->setValue(Currency{999});
             ds.cancel();
         }},
        {"the changes cancelled", [&] { ds.cancelUpdates(); }},
        {"a row being edited", [&] {
             // The changes were just cancelled, so record 3 is the loaded row with id 2: its
             // Amount of 202 units becomes Null and its Price 0.5 becomes 1000000.
             ds.setRecNo(3);
             ds.edit();
             ds.field(1)->setValue(Value());
             ds.field(2)->setValue(1e6);
         }},
        {"the edit posted", [&] { ds.post(); }},
        {"sorted down", [&] {
             ds.addIndex(QStringLiteral("down"), QStringLiteral("id"), QStringLiteral("id"));
             ds.setIndexName(QStringLiteral("down"));
         }},
        {"sorted back", [&] { ds.setIndexName(QString()); }},
        {"filtered to a run", [&] {
             // A hundred neighbouring stored rows, ids 20 to 119; the next filter leaves gaps, as
             // Price is Null on every ninth row.
             ds.setFilter(QStringLiteral("id >= 20 AND id < 120"));
             ds.setFiltered(true);
         }},
        {"filtered to scattered rows", [&] { ds.setFilter(QStringLiteral("Price > 30 OR id < 5")); }},
        {"unfiltered", [&] { ds.setFiltered(false); }},
        {"the edit reverted", [&] {
             // Record 3 is the edited row again only because index and filter are both off by now.
             ds.setRecNo(3);
             ds.revertRecord();
         }},
    };
    for (const auto& [step, change] : steps) {
        change();
        checkSums(step);
    }
}

void TestDataSetColumns::calculatedFieldsOfStoredRows() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    ds.addField(QStringLiteral("Name"), FieldType::String, 50);
    ds.addField(QStringLiteral("Label"), FieldType::String, 60, FieldKind::Calculated);
    int calls = 0;
    // Null in, Null out: a row without a name gets no label rather than a bare "6: ".
    ds.onCalcFields = [&calls](ClientDataSet& d) {
        ++calls;
        const Field* name = d.fieldByName(QStringLiteral("Name"));
        d.fieldByName(QStringLiteral("Label"))
            ->setValue(name->isNull() ? Value()
                                      : Value(QStringLiteral("%1: %2")
                                                  .arg(d.fieldByName(QStringLiteral("id"))->asInteger())
                                                  .arg(name->asString())));
    };
    ds.setData(ledgerPacket());
    QCOMPARE(calls, 6);
    // Column 2 is Label by the order the fields were added to ds, although the packet has other
    // columns of its own.
    QCOMPARE(ds.valueAt(3, 2), Value(QStringLiteral("4: Апельсин")));
    QVERIFY(ds.valueAt(5, 2).isNull());
    ds.setIndexFieldNames(QStringLiteral("Label"));
    // Labels sort as text behind the Null of id 6, "1: " before "2: ".
    QCOMPARE(ids(ds), (QList<int>{6, 1, 2, 3, 4, 5}));
    QVERIFY(ds.locate(QStringLiteral("id"), Value(5)));
    ds.edit();
    // Label is made from id, so this edit must both rewrite it to "0: it's" and move the row ahead
    // of "1: " in the index.
    ds.fieldByName(QStringLiteral("id"))->setValue(0);
    ds.post();
    QCOMPARE(ds.fieldByName(QStringLiteral("Label"))->asString(), QStringLiteral("0: it's"));
    QCOMPARE(ids(ds), (QList<int>{6, 0, 1, 2, 3, 4}));
}

// The calculated columns of a load are built apart and put in place at the end: a value written to another
// row, a kept internally calculated value lost, or a column that an edit afterwards puts out of step
// would show here. Rows span several 64-row words; the calculated number is Null in most of them.
void TestDataSetColumns::calculatedColumnsOfALoadThenEdited() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    ds.addField(QStringLiteral("Qty"), FieldType::Float);
    ds.addField(QStringLiteral("Twice"), FieldType::Float, 0, FieldKind::Calculated);
    ds.addField(QStringLiteral("Mark"), FieldType::String, 20, FieldKind::InternalCalc);
    ds.onCalcFields = [](ClientDataSet& d) {
        const Field* qty = d.fieldByName(QStringLiteral("Qty"));
        d.fieldByName(QStringLiteral("Twice"))->setValue(qty->isNull() ? Value() : Value(qty->asFloat() * 2));
        // Fills Mark only when it is Null, so a value that came with the packet, or was set later,
        // survives the recalculation.
        Field* mark = d.fieldByName(QStringLiteral("Mark"));
        if (mark->isNull() && d.fieldByName(QStringLiteral("id"))->asInteger() % 4 == 0)
            mark->setValue(QStringLiteral("авто"));
    };
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer},
                {QStringLiteral("Qty"), FieldType::Float},
                {QStringLiteral("Mark"), FieldType::String, 20}};
    const int n = 300;
    // The test's own record of what Qty and Mark should hold, kept in step by hand with each later
    // change to ds.
    QVector<Value> qty(n);
    QVector<Value> mark(n);
    for (int i = 0; i < n; ++i) {
        qty[i] = i % 5 == 0 ? Value(i / 2.0) : Value();
        // Row 28 is a multiple of both 7 and 4 and keeps "ручн 28"; row 4 has nothing of its own
        // and gets "авто".
        const Value kept = i % 7 == 0 ? Value(QStringLiteral("ручн %1").arg(i)) : Value();
        p.rows.append(Row{Value(i), qty[i], kept});
        mark[i] = !kept.isNull() ? kept : (i % 4 == 0 ? Value(QStringLiteral("авто")) : Value());
    }
    ds.setData(p);
    // Returns a bool instead of checking by itself, so that QVERIFY stands in the test function
    // and ends it; the first wrong row is printed.
    const auto check = [&] {
        for (int i = 0; i < n; ++i) {
            const Value twice = qty[i].isNull() ? Value() : Value(qty[i].asFloat() * 2);
            if (ds.valueAt(i, 2) != twice || ds.valueAt(i, 3) != mark[i]) {
                qWarning("row %d: %s, %s", i, qPrintable(ds.valueAt(i, 2).debugText()),
                         qPrintable(ds.valueAt(i, 3).debugText()));
                return false;
            }
        }
        return true;
    };
    QVERIFY(check());
    // A pass rewriting rows in place, from the last to the first, then an edit through the cursor.
    for (int i = n - 1; i >= 0; i -= 13) {
        // Turns each touched cell round: row 299 goes from Null to 299, row 260 from 130 to Null.
        // Twice has to follow both ways.
        qty[i] = qty[i].isNull() ? Value(double(i)) : Value();
        ds.setValuesAt(i, {1}, {qty[i]});
    }
    QVERIFY(check());
    // Record 65 is row 64, the first one of the second 64-row word.
    ds.setRecNo(65);
    ds.edit();
    ds.fieldByName(QStringLiteral("Qty"))->setValue(1.5);
    ds.fieldByName(QStringLiteral("Mark"))->setValue(QStringLiteral("правка"));
    ds.post();
    qty[64] = Value(1.5);
    mark[64] = Value(QStringLiteral("правка"));
    QVERIFY(check());
    // Twice is Null just where Qty is, so Qty's non-null count is the answer expected.
    const auto valued = std::count_if(qty.begin(), qty.end(), [](const Value& v) { return !v.isNull(); });
    QCOMPARE(ds.aggregate(QStringLiteral("COUNT(Twice)")), Value(qint64(valued)));
}

void TestDataSetColumns::firstVersionFileLoads() {
    V1File f;
    const QByteArray longText = QString(3000, QChar(u'Ё')).toUtf8();
    f.put<quint32>(5); // fields
    const struct {
        const char* name;
        FieldType type;
    } fields[] = {{"id", FieldType::Integer},
                  {"Txt", FieldType::String},
                  {"Sum", FieldType::Currency},
                  {"Dt", FieldType::DateTime},
                  {"Blob", FieldType::Bytes}};
    // A field is its name, one byte of type, then two 32-bit numbers, zero here.
    for (const auto& d : fields) {
        f.text(d.name);
        f.put<quint8>(static_cast<quint8>(d.type));
        f.put<qint32>(0);
        f.put<quint32>(0);
    }
    f.put<quint32>(3); // rows
    // Row 1, unmodified: 1, a long text, 12.3456, a date before 1970, three bytes.
    f.put<quint8>(0);
    // A value starts with a byte saying whether it is there: 1 and the value, or a lone 0 for
    // Null.
    f.put<quint8>(1), f.put<qint64>(1);
    f.put<quint8>(1), f.text(longText);
    f.put<quint8>(1), f.put<qint64>(123456);
    f.put<quint8>(1), f.put<qint64>(-86400000);
    f.put<quint8>(1), f.text(QByteArray("\0\1\2", 3));
    // Row 2, modified: an empty text and Nulls; its values as read follow.
    f.put<quint8>(1);
    f.put<quint8>(1), f.put<qint64>(2);
    f.put<quint8>(1), f.text(QByteArray());
    f.put<quint8>(0), f.put<quint8>(0), f.put<quint8>(0);
    // The second set, the row as first read: same id, but "было" where the text is now empty.
    f.put<quint8>(1), f.put<qint64>(2);
    f.put<quint8>(1), f.text("было");
    f.put<quint8>(0), f.put<quint8>(0), f.put<quint8>(0);
    // Row 3, deleted.
    f.put<quint8>(3);
    // A deleted row carries one set of values, which is what its change reports as old.
    f.put<quint8>(1), f.put<qint64>(3);
    f.put<quint8>(0), f.put<quint8>(0), f.put<quint8>(0), f.put<quint8>(0);
    // The list runs backwards, so after the load the view shows row 2 at 0 and row 1 at 1; deleted
    // row 3 has no place in it.
    f.put<quint32>(2), f.put<quint32>(1), f.put<quint32>(0); // arrival order: row 2 came first
    f.put<quint32>(0);                                       // indexes
    f.text(QByteArray());                                    // current index
    const QByteArray file = f.sealed();

    ClientDataSet ds;
    ds.loadFromBytes(file);
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ids(ds), (QList<int>{2, 1}));
    QCOMPARE(ds.valueAt(1, 1), Value(QString::fromUtf8(longText)));
    QCOMPARE(ds.valueAt(1, 2), Value(Currency{123456}));
    // The -86400000 ms written above is one day before 1970-01-01.
    QCOMPARE(ds.valueAt(1, 3), Value(DateTime::fromDate(1969, 12, 31)));
    QCOMPARE(ds.valueAt(1, 4), Value(QByteArray("\0\1\2", 3)));
    QCOMPARE(ds.valueAt(0, 1), Value(QString()));
    QVERIFY(ds.valueAt(0, 2).isNull());
    const ChangePacket d = ds.delta();
    // Row 1 is unmodified and yields no change; row 2 comes with its old values, row 3 as a
    // deletion.
    QCOMPARE(d.changes.size(), 2);
    QCOMPARE(d.changes[0].oldValues, (Row{Value(2), Value("было"), Value(), Value(), Value()}));
    QCOMPARE(d.changes[1].kind, RowChange::Kind::Delete);
    QCOMPARE(d.changes[1].oldValues, (Row{Value(3), Value(), Value(), Value(), Value()}));
    // What we write is still that version, byte for byte.
    QCOMPARE(ds.saveToBytes(), file);
}

RAVEL_TEST_GUILESS_MAIN(TestDataSetColumns)

} // namespace tst_datasetcolumns

#include "tst_datasetcolumns.moc"
