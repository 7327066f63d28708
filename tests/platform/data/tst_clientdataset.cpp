/*
 * Exercises a client-side dataset through its public calls: cursor, editing, change log, exchange
 * with a provider, indexes, searches, filters, aggregates, signals and display text. Tests load a
 * small packet or declare fields and call createDataSet, act on the dataset, then compare ids,
 * field values or the delta with values worked out by hand. Where a server is needed, FakeProvider
 * hands out the ledger packet and answers updates, giving new rows ids from 100 on. A slot ending
 * in _data fills a table, and its namesake runs once for each row of it. Each test builds its own
 * datasets, so nothing carries over from one to the next.
 */
#include "DataSetFixtures.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "tests/support/TestMain.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace tst_clientdataset {

using namespace ravel;
using namespace ravel::test;

// QtTest finds the tests through the meta-object: a private slot declared here is run, in the
// order of declaration. Because the class has Q_OBJECT inside a .cpp, the .moc include at the end
// of the file is needed for it to link.
class TestClientDataSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cursorWalksAndStopsAtTheEnds();
    void emptyDataSetIsBofAndEof();
    void nameLookupFollowsTheTextNotItsStorage();
    void insertGoesBeforeCurrentAppendAtEnd();
    void cancelledInsertLeavesNoRow();
    void requiredAndReadOnlyFieldsRefuse();
    void fieldConversionsAndSetAsString();
    void changeLogAndDelta();
    void deletingAnInsertedRowLeavesNoChange();
    // QtTest pairs a slot with its table by name alone, so a renamed test needs its _data slot
    // renamed with it, or QFETCH finds no data.
    void newRowsGoAsOneBlock_data();
    void newRowsGoAsOneBlock();
    void revertAndCancelUpdates();
    void logChangesOffKeepsNoLog();
    void applyUpdatesTakesServerKeysAndMerges_data();
    void applyUpdatesTakesServerKeysAndMerges();
    void refusedApplyKeepsLogAndRows();
    void unassignedAnsweredCellsKeepTheClientsValues();
    void updatesToAMarkedParentGoAsTheirChangedCells();
    void packedUpdatesReadAsTheChangesSentOneByOne();
    void openReadsProviderWithParams();
    void reopenKeepsFieldObjectsAndDeclaredFields();
    void refreshRefusedWithPendingChanges();
    void indexes_data();
    void indexes();
    void sortingKeepsCurrentRecord();
    void postedRowTakesItsPlaceInIndex();
    void deletingCurrentIndexRestoresArrivalOrder();
    void locate_data();
    void locate();
    void textKeyFindsWhatEachRowComparedFinds_data();
    void textKeyFindsWhatEachRowComparedFinds();
    void lookupDoesNotMoveCursor();
    void aggregates_data();
    void aggregates();
    void bookmarksSurviveSortAndFilter();
    void filterHidesPostedRowAndUsesHandler();
    void disabledControlsHoldSignals();
    void contentVersionOutlivesOnlyASort();
    void signalsForGridModel();
    void calculatedFields();
    void valuesWrittenInPlaceAsAnEditWould();
    void changeLogKeepsEachCellAsFirstRead();
    void fieldNamesFoundWithoutRegardToCase();
    void handlersRunInOrder();
    void displayText_data();
    void displayText();
};

// Loads the six ledger rows directly, with no provider. Tests rely on ids 1 to 6 in arrival order
// and on the columns id 0, Name 1, Amount 2, Dt 3, Price 4, Active 5.
void openLedger(ClientDataSet& ds) {
    ds.setData(ledgerPacket());
}

// Record numbers count from 1. bof and eof tell that a move ran into an end, which is why eof can
// be true while the cursor still stands on a real row.
void TestClientDataSet::cursorWalksAndStopsAtTheEnds() {
    ClientDataSet ds;
    openLedger(ds);
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ds.recordCount(), 6);
    QVERIFY(ds.bof());
    QCOMPARE(ds.recNo(), 1);

    QList<int> seen;
    // Calling next on row 6 sets eof without leaving the row, so the loop body has already seen
    // the last row when the loop ends.
    for (ds.first(); !ds.eof(); ds.next())
        seen << static_cast<int>(ds.fieldByName(QStringLiteral("id"))->asInteger());
    QCOMPARE(seen, QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(ds.recNo(), 6); // eof stays on the last row

    // Stepping back from eof moves by a whole row, from 6 to 5, and clears the flag; eof is not a
    // position of its own after the last row.
    ds.prior();
    QCOMPARE(ds.recNo(), 5);
    QVERIFY(!ds.bof() && !ds.eof());
    // moveBy returns the signed number of rows really passed: from row 5 there are four rows
    // above, so -10 gives -4 and stops on row 1.
    QCOMPARE(ds.moveBy(-10), -4);
    QVERIFY(ds.bof());
    QCOMPARE(ds.moveBy(3), 3);
    QCOMPARE(ds.recNo(), 4);
    // From row 4 two rows remain, so 10 is cut to 2 and eof is set.
    QCOMPARE(ds.moveBy(10), 2);
    QVERIFY(ds.eof());
    ds.setRecNo(2);
    QCOMPARE(ds.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Banana"));
    // The first prior goes from row 2 to row 1; the second has nowhere to go and leaves the cursor
    // on row 1 with bof set.
    ds.prior();
    ds.prior();
    QVERIFY(ds.bof());
    QCOMPARE(ds.recNo(), 1);

    // An unknown name is a plain nullptr from findField but an exception from fieldByName, so
    // callers choose by whether the field may be absent.
    QVERIFY(ds.findField(QStringLiteral("nope")) == nullptr);
    // Caught by hand because the message and the class name are compared, which a check for the
    // exception type alone would not cover.
    try {
        ds.fieldByName(QStringLiteral("nope"));
        QFAIL("no error");
    } catch (const DataSetError& e) {
        QCOMPARE(e.message(), QStringLiteral("Поле «nope» не найдено"));
        QCOMPARE(e.className(), QStringLiteral("EDatabaseError"));
    }
}

// Names asked again from the same storage are answered quickly; a text changed in place, a name asked in
// another case and fields defined anew must still find the right field (or none).
void TestClientDataSet::nameLookupFollowsTheTextNotItsStorage() {
    ClientDataSet ds;
    openLedger(ds);
    QString name = QStringLiteral("Name");
    // Gives the string a writable buffer of its own, so that the letters written below change the
    // text while its address stays the same.
    name.detach();
    const QChar* storage = name.constData();
    QCOMPARE(ds.fieldByName(name)->fieldName(), QStringLiteral("Name"));
    // Each text has four letters like "Name", so overwriting letter by letter needs no new buffer.
    // Two of them name no field and one differs from a field's name by case alone.
    for (const QString& other : {QStringLiteral("Dt__"), QStringLiteral("nAmE"), QStringLiteral("Nope")}) {
        for (int i = 0; i < 4; ++i)
            name[i] = other[i];
        // Proves the precondition of the check: had anything kept a shared copy of the string, the
        // write would have detached it to a new address and the lookup below would test nothing.
        QCOMPARE(name.constData(), storage);
        const Field* f = ds.findField(name);
        if (other == QStringLiteral("nAmE"))
            QCOMPARE(f ? f->fieldName() : QString(), QStringLiteral("Name"));
        else
            QVERIFY2(f == nullptr, qPrintable(other));
        // The second request finds the same text in the same storage and must repeat the first
        // answer, a nullptr included.
        QCOMPARE(ds.findField(name), f);
    }
    // Now the length changes as well as the letters: "Name" becomes "Dt", which is a different
    // field of the ledger.
    name.resize(2);
    name[0] = u'D';
    name[1] = u't';
    QCOMPARE(ds.fieldByName(name)->fieldName(), QStringLiteral("Dt"));

    // The same literal after the fields change: another position, then gone.
    const QString price = QStringLiteral("Price");
    // In the ledger Price is the fifth field. After the fields are declared anew it is first, and
    // after the next change it is gone, so an answer kept for this literal from before would be
    // wrong both times.
    QCOMPARE(ds.fieldByName(price)->index(), 4);
    ds.close();
    ds.clearFields();
    ds.addField(QStringLiteral("Price"), FieldType::Float);
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    ds.createDataSet();
    QCOMPARE(ds.fieldByName(price)->index(), 0);
    ds.close();
    ds.clearFields();
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    ds.createDataSet();
    QVERIFY(ds.findField(price) == nullptr);
}

// With no rows there is no current record: recNo is -1, both end flags are true, and reading a
// field gives Null instead of failing.
void TestClientDataSet::emptyDataSetIsBofAndEof() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    // Declared fields are enough to open an empty dataset; no provider or packet takes part.
    ds.createDataSet();
    QVERIFY(ds.isEmpty());
    QVERIFY(ds.bof() && ds.eof());
    QCOMPARE(ds.recNo(), -1);
    // Moving in an empty dataset is harmless, unlike deleting, which needs a current record and
    // throws.
    ds.next();
    QVERIFY(ds.fieldByName(QStringLiteral("id"))->isNull());
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.deleteRecord());
    ds.close();
    // A closed dataset refuses movement altogether, where an open but empty one accepts it.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.first());
}

void TestClientDataSet::insertGoesBeforeCurrentAppendAtEnd() {
    ClientDataSet ds;
    openLedger(ds);
    ds.setRecNo(3);
    // The new row takes the place of the current one: recNo stays 3 and the record with id 3 moves
    // down to 4.
    ds.insert();
    QCOMPARE(ds.state(), DataSetState::Insert);
    QCOMPARE(ds.recNo(), 3);
    ds.fieldByName(QStringLiteral("id"))->setValue(10);
    ds.post();
    // Append ignores the cursor and puts the row after the last one, so id 11 ends up eighth
    // although the cursor was on row 3.
    ds.append();
    ds.fieldByName(QStringLiteral("id"))->setAsString(QStringLiteral("11"));
    ds.post();
    QCOMPARE(ids(ds), QList<int>({1, 2, 10, 3, 4, 5, 6, 11}));
    QCOMPARE(ds.recNo(), 8);
    // The arrival order remembers where the row was inserted.
    QCOMPARE(ds.data().rows[2][0], Value(10));
}

void TestClientDataSet::cancelledInsertLeavesNoRow() {
    ClientDataSet ds;
    openLedger(ds);
    ds.setRecNo(2);
    ds.insert();
    ds.fieldByName(QStringLiteral("id"))->setValue(42);
    // Cancelling drops the pending row together with the value written to it, and the cursor is
    // back on the record the row was inserted in front of.
    ds.cancel();
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ids(ds), QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(ds.changeCount(), 0);
    // Scrolling away from a pending insert posts it, as a grid does.
    ds.append();
    ds.fieldByName(QStringLiteral("id"))->setValue(43);
    // Moving the cursor ends the insert by posting it: the state is Browse again and the six rows
    // have become seven.
    ds.first();
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ds.recordCount(), 7);
}

// Required fields are checked when the row is posted, read-only fields when a value is written. A
// refused post leaves the row open, so the same row can be completed and posted below.
void TestClientDataSet::requiredAndReadOnlyFieldsRefuse() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("id"), FieldType::Integer)->setRequired(true);
    ds.addField(QStringLiteral("Code"), FieldType::String, 5)->setReadOnly(true);
    // The label differs from the field name on purpose: the message compared below must show what
    // the user sees, not "id".
    ds.field(0)->setDisplayLabel(QStringLiteral("Номер"));
    ds.createDataSet();
    ds.append();
    try {
        ds.post();
        QFAIL("posted without a required value");
    } catch (const DataSetError& e) {
        QCOMPARE(e.message(), QStringLiteral("Поле «Номер» должно быть заполнено"));
    }
    QCOMPARE(ds.state(), DataSetState::Insert); // the user may still fill it in
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.fieldByName(QStringLiteral("Code"))->setValue("x"));
    ds.field(0)->setValue(1);
    // Passes now that id is filled, though Code is still Null: Code is read-only but not required.
    ds.post();
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.field(0)->setValue(2)); // browse state
    // Being read-only applies to the dataset as a whole: neither editing the current row nor
    // adding one may begin.
    ds.setReadOnly(true);
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.edit());
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.append());
}

void TestClientDataSet::fieldConversionsAndSetAsString() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("I"), FieldType::Integer);
    ds.addField(QStringLiteral("C"), FieldType::Currency);
    ds.addField(QStringLiteral("D"), FieldType::DateTime);
    ds.addField(QStringLiteral("S"), FieldType::String, 3);
    ds.addField(QStringLiteral("B"), FieldType::Boolean);
    ds.createDataSet();
    ds.append();
    Field* i = ds.field(0);
    Field* c = ds.field(1);
    Field* d = ds.field(2);
    Field* s = ds.field(3);
    Field* b = ds.field(4);
    i->setValue("12"); // coerced into the field's type
    QCOMPARE(i->value(), Value(12));
    // The comma is the decimal separator of entered text. Currency counts ten-thousandths, so
    // 12,345 is kept as 123450 units and reads back as 12.345 without loss.
    c->setAsString(QStringLiteral("12,345"));
    QCOMPARE(c->asCurrency(), Currency{123450});
    QCOMPARE(c->asFloat(), 12.345);
    // Text dates are read as day, month, year.
    d->setAsString(QStringLiteral("15.01.2024"));
    QCOMPARE(d->asDateTime(), DateTime::fromDate(2024, 1, 15));
    s->setAsString(QStringLiteral("abcdef"));
    QCOMPARE(s->asString(), QStringLiteral("abc")); // cut to the size
    b->setAsString(QStringLiteral("True"));
    QVERIFY(b->asBoolean());
    i->setAsString(QString());
    QVERIFY(i->isNull());
    // Text that is a number only in part is refused as a whole; the 12 in front is not taken. The
    // later check that the field is still Null shows that a refused text stores nothing.
    QVERIFY_THROWS_EXCEPTION(DataSetError, i->setAsString(QStringLiteral("12x")));
    QVERIFY_THROWS_EXCEPTION(DataSetError, d->setAsString(QStringLiteral("32.13.2024")));
    QVERIFY(i->isNull());
    // Masked with a single flag because alignment may hold a vertical flag as well.
    QCOMPARE(i->alignment() & Qt::AlignRight, Qt::AlignRight);
    QCOMPARE(s->alignment() & Qt::AlignLeft, Qt::AlignLeft);
}

// The log keeps one entry for a changed row, however often it is edited. This walks one entry of
// each kind through oldValue and newValue, the delta and the merge.
void TestClientDataSet::changeLogAndDelta() {
    ClientDataSet ds;
    openLedger(ds);
    Field* name = ds.fieldByName(QStringLiteral("Name"));

    ds.setRecNo(2);
    ds.edit();
    name->setValue("Bananas");
    // While the edit is still open oldValue already gives the value as read, not the one just
    // typed.
    QCOMPARE(name->oldValue(), Value("Banana"));
    ds.post();
    QCOMPARE(ds.updateStatus(), UpdateStatus::Modified);
    // A second edit keeps the value as read as the old value.
    ds.edit();
    name->setValue("Plantain");
    ds.post();
    QCOMPARE(name->oldValue(), Value("Banana"));
    QCOMPARE(name->newValue(), Value("Plantain"));

    // Record 3 goes, so the row appended next lands at the end of five remaining rows and the
    // entries in the log are now a change, a deletion and an insert.
    ds.setRecNo(3);
    ds.deleteRecord();
    ds.append();
    ds.fieldByName(QStringLiteral("id"))->setValue(7);
    // The Field pointer taken at the start stays usable after moving: it reads and writes
    // whichever row is current.
    name->setValue("date");
    ds.post();
    QCOMPARE(name->oldValue(), Value());
    ds.setRecNo(1);
    ds.edit();
    ds.post(); // no change, no log entry
    // Three entries: row 2 changed twice, row 3 deleted, row 7 added. Posting row 1 without a
    // change adds none.
    QCOMPARE(ds.changeCount(), 3);

    const ChangePacket d = ds.delta();
    QCOMPARE(d.fields.size(), 6);
    // Changes stand in the order in which their rows entered the log, which lets the test address
    // them by position.
    QCOMPARE(d.changes.size(), 3);
    const RowChange& mod = d.changes[0];
    QCOMPARE(mod.kind, RowChange::Kind::Modify);
    QCOMPARE(mod.oldValues[1], Value("Banana"));
    QCOMPARE(mod.newValues[1], Value("Plantain"));
    // One flag per field, set where the new value differs from the one read; here just Name, the
    // second field.
    QCOMPARE(mod.changed, QVector<bool>({false, true, false, false, false, false}));
    const RowChange& del = d.changes[1];
    // A deletion is described by its old values, since there is no new row to send.
    QCOMPARE(del.kind, RowChange::Kind::Delete);
    QCOMPARE(del.oldValues[0], Value(3));
    QCOMPARE(del.oldValues[1], Value("cherry"));
    const RowChange& ins = d.changes[2];
    QCOMPARE(ins.kind, RowChange::Kind::Insert);
    // An inserted row has no earlier state, so its old values are an empty row and not a row of
    // Nulls.
    QVERIFY(ins.oldValues.isEmpty());
    QCOMPARE(ins.newValues[0], Value(7));

    // Merging makes the present values the ones as read: the log is empty and the old value of row
    // 2 is now "Plantain", where it was "Banana" before.
    ds.mergeChangeLog();
    QCOMPARE(ds.changeCount(), 0);
    QVERIFY(ds.delta().changes.isEmpty());
    ds.setRecNo(2);
    QCOMPARE(name->oldValue(), Value("Plantain"));
}

void TestClientDataSet::deletingAnInsertedRowLeavesNoChange() {
    ClientDataSet ds;
    openLedger(ds);
    ds.append();
    ds.field(0)->setValue(9);
    ds.post();
    // The insert was not sent yet, so insert and delete cancel out and the server has nothing to
    // hear about.
    ds.deleteRecord();
    QCOMPARE(ds.changeCount(), 0);
    // A modified row deleted afterwards goes out with the values as read.
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("Name"))->setValue("pear");
    ds.post();
    // The two steps become a single deletion. It must carry "apple", the name as read, because
    // "pear" was not sent to the server.
    ds.deleteRecord();
    const ChangePacket d = ds.delta();
    QCOMPARE(d.changes.size(), 1);
    QCOMPARE(d.changes[0].kind, RowChange::Kind::Delete);
    QCOMPARE(d.changes[0].oldValues[1], Value("apple"));
}

// The new rows after a log's last other change go as one block that reads as their inserts would (every
// kind: Null, Cyrillic, sums, dates, floats, Booleans), and an answer to the block is taken as the answer
// to the same rows sent one by one: each new key in its row, a row stored otherwise written, the log merged.
void TestClientDataSet::newRowsGoAsOneBlock_data() {
    QTest::addColumn<bool>("keysAlone");
    // The flag goes into FakeProvider::keysAlone, which decides whether a new row without an id
    // comes back as a bare key or as a full row.
    QTest::newRow("new rows answered by their keys") << true;
    QTest::newRow("new rows answered whole") << false;
}

void TestClientDataSet::newRowsGoAsOneBlock() {
    QFETCH(bool, keysAlone);
    ClientDataSet byRow;
    ClientDataSet packed;
    // Both datasets go through the same edits, so any difference found later can come only from
    // the form in which their changes are sent and answered.
    for (ClientDataSet* ds : {&byRow, &packed}) {
        openLedger(*ds);
        // A changed row and a deleted row come first in the log. They stay separate changes in the
        // packed delta, with the block of new rows following them.
        ds->setRecNo(2);
        ds->edit();
        ds->fieldByName(QStringLiteral("Name"))->setValue("Груша");
        ds->post();
        ds->setRecNo(5);
        ds->deleteRecord();
        // The first row mixes kinds, with a negative zero among them; the second is Null
        // throughout; the third brings its own key 77 and edge values such as the earliest date
        // and a very large float.
        const QVector<Row> rows{{Value(), Value("Гвоздь «100»"), Value(Currency{-5}),
                                 Value(DateTime::fromDate(2025, 3, 1, 9)), Value(-0.0), Value(true)},
                                {Value(), Value(), Value(), Value(), Value(), Value()},
                                {Value(77), Value(QString()), Value(Currency{1}),
                                 Value(DateTime{DateTime::MinMs}), Value(1e300), Value(false)}};
        for (const Row& row : rows) {
            ds->append();
            for (int i = 0; i < row.size(); ++i)
                ds->field(i)->setValue(row[i]);
            ds->post();
        }
    }
    // The same log is read in two forms: row by row, and with the argument true, where new rows
    // are gathered into a block.
    const ChangePacket rows = byRow.delta();
    const ChangePacket block = packed.delta(true);
    QCOMPARE(rows.changes.size(), 5);
    // Two separate changes and three rows in the block: count() adds both, giving the 5 of the
    // row-by-row form.
    QCOMPARE(block.changes.size(), 2);
    QCOMPARE(block.inserts.rows(), 3);
    QCOMPARE(block.count(), 5);
    ChangePacket expanded = block;
    // Expanding a copy turns the block back into single inserts, which makes the two packets
    // comparable as a whole, order included.
    expanded.expandBlocks();
    QCOMPARE(expanded, rows);
    // Nothing new: no block.
    ClientDataSet untouched;
    openLedger(untouched);
    QVERIFY(untouched.delta(true).inserts.isEmpty());
    QCOMPARE(untouched.delta(true), untouched.delta());

    test::FakeProvider server;
    server.keysAlone = keysAlone;
    // The answer is built from the row-by-row packet. The two new rows without an id take 100 and
    // 101; the third keeps its 77.
    const ApplyResult answer = server.applyUpdates(QString(), {}, rows);
    QCOMPARE(byRow.takeApplyResult(rows, answer), 0);
    // The same answer must fit the packed form, so its positions count on through the block:
    // places 0 and 1 for the separate changes, 2 to 4 for the new rows.
    QCOMPARE(packed.takeApplyResult(block, answer), 0);
    QCOMPARE(packed.changeCount(), 0);
    QCOMPARE(packed.recordCount(), byRow.recordCount());
    for (int r = 1; r <= byRow.recordCount(); ++r) {
        byRow.setRecNo(r);
        packed.setRecNo(r);
        for (int i = 0; i < byRow.fieldCount(); ++i) {
            const Value a = byRow.field(i)->value();
            const Value b = packed.field(i)->value();
            // The kinds are compared besides the values, so a cell that came back equal but of
            // another kind would fail here.
            QVERIFY2(a.kind() == b.kind() && a == b, qPrintable(a.debugText() + " vs " + b.debugText()));
        }
    }
    // The last row is the one added with its own key, which the server must not replace. The row
    // before it was Null throughout and took the second new key.
    byRow.last();
    QCOMPARE(byRow.field(0)->value(), Value(77));
    byRow.prior();
    QCOMPARE(byRow.field(0)->value(), Value(101)); // the server's key
}

void TestClientDataSet::revertAndCancelUpdates() {
    ClientDataSet ds;
    openLedger(ds);
    const DataPacket before = ds.data();
    Field* name = ds.fieldByName(QStringLiteral("Name"));
    ds.first();
    ds.edit();
    name->setValue("x");
    ds.post();
    // Reverting undoes the current record alone: its values as read come back and its log entry
    // disappears.
    ds.revertRecord();
    QCOMPARE(name->asString(), QStringLiteral("apple"));
    QCOMPARE(ds.changeCount(), 0);

    // A deletion, a change and an insert in front of the first row are put on top of each other,
    // so cancelling has to restore values, rows and arrival order alike.
    ds.setRecNo(4);
    ds.deleteRecord();
    ds.first();
    ds.edit();
    name->setValue("y");
    ds.post();
    ds.insert();
    ds.field(0)->setValue(99);
    ds.post();
    ds.cancelUpdates();
    QCOMPARE(ds.changeCount(), 0);
    // Compares the whole packet, so a row put back in the wrong place fails as surely as a wrong
    // value.
    QCOMPARE(ds.data(), before);
}

void TestClientDataSet::logChangesOffKeepsNoLog() {
    ClientDataSet ds;
    openLedger(ds);
    // From here edits go directly into the rows and leave nothing to send or revert.
    ds.setLogChanges(false);
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("Name"))->setValue("z");
    ds.post();
    ds.append();
    ds.field(0)->setValue(8);
    ds.post();
    ds.setRecNo(2);
    ds.deleteRecord();
    QCOMPARE(ds.changeCount(), 0);
    // One row added and one deleted leave the count at six: the changes do take effect, they are
    // just not logged.
    QCOMPARE(ds.recordCount(), 6);
    ds.setLogChanges(true);
    ds.first();
    // The earlier "apple" was not kept, so once logging is on again "z" counts as the value as
    // read.
    QCOMPARE(ds.fieldByName(QStringLiteral("Name"))->oldValue(), Value("z"));
}

void TestClientDataSet::applyUpdatesTakesServerKeysAndMerges_data() {
    QTest::addColumn<bool>("keysAlone");
    QTest::newRow("rows answered whole") << false;
    QTest::newRow("new rows answered by their keys") << true;
}

// Each new row takes its own key, whether the answer carries its row or its key alone, and a row edited
// between them keeps what the answer says of it.
void TestClientDataSet::applyUpdatesTakesServerKeysAndMerges() {
    QFETCH(bool, keysAlone);
    FakeProvider provider;
    // Chooses how FakeProvider answers new rows; what the dataset shows afterwards must be the
    // same in both cases.
    provider.keysAlone = keysAlone;
    ClientDataSet ds;
    ds.setProvider(&provider, QStringLiteral("dsLedger"));
    ds.setParam(QStringLiteral("@id_Bsn"), 5);
    ds.open();
    // The log is to read insert, change, insert. The change in the middle has a place in the
    // answer too, so keys taken by counting inserts alone would be misplaced.
    ds.append();
    ds.fieldByName(QStringLiteral("Name"))->setValue("first");
    ds.post();
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("Name"))->setValue("pear");
    ds.post();
    ds.append();
    ds.fieldByName(QStringLiteral("Name"))->setValue("new");
    // Left in insert state: applying posts it first.
    QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(provider.received.size(), 1);
    // The three changes travel in one call, in the order of the log, the row that was still being
    // inserted included.
    QCOMPARE(provider.received[0].changes.size(), 3);
    // Parameters set for opening go along with the updates as well.
    QCOMPARE(paramValue(provider.lastParams, QStringLiteral("@id_Bsn")), Value(5));
    QCOMPARE(ds.changeCount(), 0);
    QCOMPARE(ds.state(), DataSetState::Browse);
    QVERIFY(ds.locate(QStringLiteral("Name"), Value("first")));
    // The first new row took 100 and the second takes 101, while "pear" between them keeps its id
    // 1.
    QCOMPARE(ds.fieldByName(QStringLiteral("id"))->value(), Value(qint64(100)));
    QVERIFY(ds.locate(QStringLiteral("Name"), Value("new")));
    QCOMPARE(ds.fieldByName(QStringLiteral("id"))->value(), Value(qint64(101)));
    QVERIFY(ds.locate(QStringLiteral("Name"), Value("pear")));
    QCOMPARE(ds.fieldByName(QStringLiteral("id"))->value(), Value(qint64(1)));
    QVERIFY(ds.lastApplyResult().ok());
}

// An update leaves the unchanged read-only cells at the client (sent as unassigned); an answer that comes
// back whole with them unassigned, beside what the server did change, must not blank them in the grid.
// Would catch a sparse update missing its key or parent, carrying a cell edited back to its value as read, or
// copying unchanged cells; a row without its key going sparse (its provider could not find it); an answer
// writing over cells it left unassigned, or losing a new key.
void TestClientDataSet::updatesToAMarkedParentGoAsTheirChangedCells() {
    // Marking Owner as the parent field is what lets an update travel as its changed cells. The
    // third row has no key, so it has to travel whole.
    DataPacket p;
    p.fields = {{"id", FieldType::Integer, 0, FieldKey},
                {"Owner", FieldType::Integer, 0, FieldParent},
                {"Name", FieldType::String, 20, 0},
                {"Amount", FieldType::Float, 0, 0},
                {"Note", FieldType::Bytes, 0, 0}};
    p.rows = {{Value(1), Value(10), Value("a"), Value(1.0), Value(QByteArray("n"))},
              {Value(2), Value(10), Value("b"), Value(2.0), Value()},
              {Value(), Value(10), Value("c"), Value(3.0), Value()}};
    ClientDataSet ds;
    ds.setData(p);
    // Makes one complete edit for each call, so two calls on the same row are two posted edits of
    // one log entry.
    const auto set = [&](int row, const char* field, const Value& v) {
        ds.setRecNo(row);
        ds.edit();
        ds.fieldByName(QString::fromLatin1(field))->setValue(v);
        ds.post();
    };
    set(1, "Name", Value("z"));
    set(1, "Note", Value());
    set(2, "Name", Value("x"));
    set(2, "Name", Value("b"));
    set(3, "Amount", Value(4.0));
    const ChangePacket sent = ds.delta();
    QCOMPARE(sent.changes.size(), 3);
    const ChangedCells& first = sent.changes[0].cells;
    // A cell lists its column, new value, old value and whether it changed. Key and parent go
    // along unchanged with a Null old value; Amount, untouched, is absent. Note, set to Null, is
    // listed with the bytes it held.
    QCOMPARE(QVector<ChangedCell>(first.begin(), first.end()),
             (QVector<ChangedCell>{{0, Value(1), Value(), false},
                                   {1, Value(10), Value(), false},
                                   {2, Value("z"), Value("a"), true},
                                   {4, Value(), Value(QByteArray("n")), true}}));
    // In the sparse form the cells replace the full rows, so both of these stay empty.
    QVERIFY(sent.changes[0].oldValues.isEmpty() && sent.changes[0].newValues.isEmpty());
    // Name went from "b" to "x" and back. The row is still in the log, but with no changed cell:
    // just its key and parent are sent.
    const ChangedCells& back = sent.changes[1].cells;
    QCOMPARE(QVector<ChangedCell>(back.begin(), back.end()),
             (QVector<ChangedCell>{{0, Value(2), Value(), false}, {1, Value(10), Value(), false}}));
    // Without a key the row goes as full old and new values.
    QVERIFY(!sent.changes[2].sparse());
    QCOMPARE(sent.changes[2].newValues.value(3), Value(4.0));

    // The server stored the first with another amount, the second as sent, the third under a new key.
    ApplyResult answer;
    // One entry for each change, by position. Unassigned cells say nothing about the client's
    // value, an empty row means stored as sent, and the third is a full row with the new key 77.
    answer.applied = {
        Row{Value::unassigned(), Value::unassigned(), Value::unassigned(), Value(1.5), Value::unassigned()},
        Row(), Row{Value(77), Value(99), Value("c"), Value(4.0), Value()}};
    // The extra parameter gives the parent's new key. It goes into Owner of each row, also where
    // the answer left that cell unassigned or gave no row.
    QCOMPARE(ds.takeApplyResult(sent, answer, Param{"Owner", Value(99)}), 0);
    QCOMPARE(ds.changeCount(), 0);
    ds.setRecNo(1);
    QCOMPARE(ds.fieldByName("Name")->value(), Value("z"));
    // Name keeps the client's "z" because its cell was unassigned, while Amount takes the server's
    // 1.5 in place of 1.0.
    QCOMPARE(ds.fieldByName("Amount")->value(), Value(1.5));
    QVERIFY(ds.fieldByName("Note")->value().isNull());
    ds.setRecNo(3);
    QCOMPARE(ds.fieldByName("id")->value(), Value(77));
    // valueAt counts rows from 0, unlike setRecNo above.
    for (int row = 0; row < ds.recordCount(); ++row)
        QCOMPARE(ds.valueAt(row, ds.fieldIndex("Owner")), Value(99));
}

// Edits in any order (a row edited twice or back to its value as read, edited then deleted or reverted, an
// edit cancelled, new rows edited, deletions and new rows between edits) go in blocks that read as the
// changes the same log sends one by one, in the same order.
void TestClientDataSet::packedUpdatesReadAsTheChangesSentOneByOne() {
    DataPacket p;
    p.fields = {{"id", FieldType::Integer, 0, FieldKey}, {"Owner", FieldType::Integer, 0, FieldParent},
                {"Name", FieldType::String, 20, 0},      {"Amount", FieldType::Float, 0, 0},
                {"Qty", FieldType::Integer, 0, 0},       {"Joined", FieldType::String, 20, FieldReadOnly}};
    // Few distinct values are used on purpose: names r0 to r2, amounts 0 to 1.5 in halves,
    // quantities 0 and 1. Random edits then often hit the value as read. The fifth row has no key.
    for (int i = 0; i < 10; ++i)
        p.rows.append(Row{i == 4 ? Value() : Value(i + 1), Value(10), Value(QStringLiteral("r%1").arg(i % 3)),
                          Value(0.5 * (i % 4)), Value(i % 2), Value("j")});
    // The order matters: an ordinary edit draws from the first three, one kind of edit draws from
    // all five and so may change the parent or the key.
    const char* editable[] = {"Name", "Amount", "Qty", "Owner", "id"};
    int blocks = 0;
    // The seeds are fixed, so a failure can be repeated from the seed in its message.
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        QRandomGenerator g(seed);
        ClientDataSet ds;
        ds.setData(p);
        // Draws from a small range so that values repeat: an Owner is 10 or, one time in three,
        // 11; an id is 1 to 10 or, one time in three, 50 to 54.
        const auto value = [&](const char* field) {
            const int v = int(g.bounded(3));
            if (QByteArrayView(field) == "Name")
                return Value(QStringLiteral("r%1").arg(v));
            if (QByteArrayView(field) == "Amount")
                return Value(0.5 * v);
            if (QByteArrayView(field) == "Owner")
                return Value(10 + (v == 2 ? 1 : 0));
            if (QByteArrayView(field) == "id")
                return v == 2 ? Value(50 + int(g.bounded(5))) : Value(int(g.bounded(10)) + 1);
            return Value(v);
        };
        QStringList steps;
        // Between 6 and 35 steps, depending on the seed.
        for (int step = 0; step < 6 + int(seed % 30); ++step) {
            // With no rows left the step must be an append, number 6. Otherwise 5 deletes, 6
            // appends, 7 reverts, 8 edits and cancels, and the remaining numbers edit and post.
            const int op = ds.recordCount() == 0 ? 6 : int(g.bounded(10));
            if (op != 6)
                ds.setRecNo(int(g.bounded(quint32(ds.recordCount()))) + 1);
            // Notes each step as its number and the record it acts on, to be printed when a
            // comparison fails.
            steps << QStringLiteral("%1@%2").arg(op).arg(ds.recNo());
            switch (op) {
            case 5:
                ds.deleteRecord();
                break;
            case 6:
                ds.append();
                // Each field is filled about half the time, so new rows come with and without a
                // key, a parent or other values.
                for (const char* f : editable)
                    if (g.bounded(2))
                        ds.fieldByName(QString::fromLatin1(f))->setValue(value(f));
                ds.post();
                break;
            case 7:
                ds.revertRecord();
                break;
            case 8:
                ds.edit();
                ds.fieldByName("Name")->setValue(Value("отменено"));
                ds.cancel();
                break;
            default: {
                ds.edit();
                // Step 0 writes two values, possibly to the same field twice; other edits write
                // one. Step 1 may also reach Owner and id.
                const int n = op == 0 ? 2 : 1;
                for (int k = 0; k < n; ++k) {
                    const char* f = editable[g.bounded(op == 1 ? 5 : 3)];
                    ds.fieldByName(QString::fromLatin1(f))->setValue(value(f));
                }
                ds.post();
                break;
            }
            }
        }
        const ChangePacket packed = ds.delta(true);
        // Counts the runs whose delta held a block of updates, for the check after the loop.
        blocks += packed.updates.isEmpty() ? 0 : 1;
        ChangePacket expanded = packed;
        expanded.expandBlocks();
        const ChangePacket rows = ds.delta(false);
        // The expanded blocks must equal the row-by-row changes, order included; the message gives
        // the seed and the steps taken.
        QVERIFY2(expanded == rows,
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(steps.join(QLatin1Char(' ')))));
        QCOMPARE(packed.count(), qsizetype(ds.changeCount()));
        // kindAt and sparseAt answer from the packed form without expanding it, so they are
        // checked at each position against the expanded truth.
        for (qsizetype i = 0; i < packed.count(); ++i) {
            QCOMPARE(packed.kindAt(i), rows.changes[i].kind);
            QCOMPARE(packed.sparseAt(i), rows.changes[i].sparse());
        }
    }
    // Guards against an empty success: if deltas stopped forming update blocks, the comparisons
    // above would still pass while testing nothing.
    QVERIFY(blocks > 100);
}

void TestClientDataSet::unassignedAnsweredCellsKeepTheClientsValues() {
    // Takes the usual answer and alters it: Name is left unassigned and Price becomes 3.25. It
    // indexes the cells directly, so it suits full rows; a deletion is answered by an empty row,
    // which this test avoids.
    struct LeavingNames : FakeProvider {
        ApplyResult applyUpdates(const QString& name, const Params& params, const ChangePacket& p) override {
            ApplyResult r = FakeProvider::applyUpdates(name, params, p);
            for (Row& row : r.applied) {
                row[1] = Value::unassigned();
                row[4] = Value(3.25);
            }
            return r;
        }
    } provider;
    ClientDataSet ds;
    ds.setProvider(&provider, QStringLiteral("dsLedger"));
    ds.open();
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("Price"))->setValue(3.2);
    ds.post();
    QCOMPARE(ds.applyUpdates(0), 0);
    ds.first();
    // The unassigned Name leaves "apple" in place, while Price takes the 3.25 of the answer over
    // the 3.2 that was typed.
    QCOMPARE(ds.fieldByName(QStringLiteral("Name"))->value(), Value(QStringLiteral("apple")));
    QCOMPARE(ds.fieldByName(QStringLiteral("Price"))->value(), Value(3.25));

    // A read-only name unchanged by the edit is not put in the update at all, on either side; the
    // key is, and the answer leaves the grid's name as it was.
    FakeProvider shown;
    // The flag has to be set before opening, because the dataset takes its fields' flags from the
    // packet.
    shown.packet.fields[1].flags = FieldReadOnly;
    ClientDataSet names;
    names.setProvider(&shown, QStringLiteral("dsLedger"));
    names.open();
    names.first();
    names.edit();
    names.fieldByName(QStringLiteral("Price"))->setValue(4.5);
    names.post();
    // value(0) gives a default change when the delta is empty, so the checks below fail with a
    // message instead of reading out of range.
    const RowChange c = names.delta().changes.value(0);
    QCOMPARE(c.oldValues.value(0), Value(1));
    QVERIFY(c.oldValues.value(1).isUnassigned());
    QVERIFY(c.newValues.value(1).isUnassigned());
    // Price, the fifth field, is the one changed; the unassigned Name does not count as a change
    // although it is left out of both rows.
    QCOMPARE(c.changed, (QVector<bool>{false, false, false, false, true, false}));
    QCOMPARE(names.applyUpdates(0), 0);
    QCOMPARE(names.fieldByName(QStringLiteral("Name"))->value(), Value(QStringLiteral("apple")));
    QCOMPARE(names.fieldByName(QStringLiteral("Price"))->value(), Value(4.5));
}

void TestClientDataSet::refusedApplyKeepsLogAndRows() {
    FakeProvider provider;
    // With an error listed here FakeProvider answers with it and stores nothing.
    provider.refuse = {{0, QStringLiteral("Нарушение ключа")}};
    ClientDataSet ds;
    ds.setProvider(&provider, QStringLiteral("dsLedger"));
    ds.open();
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("Name"))->setValue("pear");
    ds.post();
    ds.append();
    ds.fieldByName(QStringLiteral("Name"))->setValue("new");
    ds.post();
    const ChangePacket before = ds.delta();
    // The result is the number of errors. One refused change leaves both pending, since the server
    // takes the packet as a whole or not at all.
    QCOMPARE(ds.applyUpdates(0), 1);
    QCOMPARE(ds.changeCount(), 2);
    // The whole delta is compared, so the log may be sent again exactly as it was.
    QCOMPARE(ds.delta(), before);
    QVERIFY(ds.fieldByName(QStringLiteral("id"))->isNull()); // no server key taken
    QCOMPARE(ds.lastApplyResult().errors.size(), 1);
    QCOMPARE(ds.lastApplyResult().errors[0].message, QStringLiteral("Нарушение ключа"));
}

void TestClientDataSet::openReadsProviderWithParams() {
    FakeProvider provider;
    ClientDataSet ds;
    // With neither a provider nor declared fields there is nothing to take a structure from, so
    // opening throws.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.open()); // no provider, no fields
    ds.setProvider(&provider, QStringLiteral("dsLedger"));
    ds.setParam(QStringLiteral("@id_User"), 3);
    ds.open();
    QCOMPARE(provider.opens, 1);
    // Set as "@id_User" and asked for as "@id_user": parameter names match regardless of case.
    QCOMPARE(paramValue(provider.lastParams, QStringLiteral("@id_user")), Value(3));
    QCOMPARE(ds.fieldCount(), 6);
    // With no declared fields, the fields are made from the packet, with its key flag and its
    // size.
    QVERIFY(ds.fieldByName(QStringLiteral("id"))->isKey());
    QCOMPARE(ds.fieldByName(QStringLiteral("Name"))->size(), 50);
    QCOMPARE(ds.recordCount(), 6);
    ds.open(); // already open: no second read
    QCOMPARE(provider.opens, 1);
}

void TestClientDataSet::reopenKeepsFieldObjectsAndDeclaredFields() {
    FakeProvider provider;
    ClientDataSet ds;
    ds.setProvider(&provider, QStringLiteral("dsLedger"));
    ds.open();
    Field* name = ds.fieldByName(QStringLiteral("Name"));
    name->setDisplayLabel(QStringLiteral("Наименование"));
    ds.close();
    ds.open();
    // The pointer itself is compared: reopening reuses the field, so pointers held elsewhere and
    // settings such as the label survive a close.
    QCOMPARE(ds.fieldByName(QStringLiteral("Name")), name);
    QCOMPARE(name->displayLabel(), QStringLiteral("Наименование"));

    // Declared fields take their columns from the packet by name, in their own order.
    ClientDataSet decl;
    decl.setProvider(&provider, QStringLiteral("dsLedger"));
    decl.addField(QStringLiteral("Name"), FieldType::String, 50);
    decl.addField(QStringLiteral("id"), FieldType::Integer);
    decl.open();
    QCOMPARE(decl.fieldCount(), 2);
    // Columns follow the declared order, not that of the packet: Name is column 0 and id is column
    // 1, and the packet's other four fields are not taken.
    QCOMPARE(decl.valueAt(0, 0), Value("apple"));
    QCOMPARE(decl.valueAt(0, 1), Value(1));
    decl.close();
    // A declared field that the packet does not bring cannot be filled, so opening refuses instead
    // of showing a column of Nulls.
    decl.addField(QStringLiteral("Missing"), FieldType::Integer);
    QVERIFY_THROWS_EXCEPTION(DataSetError, decl.open());
}

void TestClientDataSet::refreshRefusedWithPendingChanges() {
    FakeProvider provider;
    ClientDataSet ds;
    ds.setProvider(&provider, QStringLiteral("dsLedger"));
    ds.open();
    ds.setRecNo(4);
    // Refreshing reads from the provider again, hence the second open, and leaves the cursor on
    // record 4.
    ds.refresh();
    QCOMPARE(provider.opens, 2);
    QCOMPARE(ds.recNo(), 4);
    ds.deleteRecord();
    // Reading anew would lose the pending deletion, so refresh throws while the log holds
    // anything.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.refresh());
}

void TestClientDataSet::indexes_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("caseIns");
    QTest::addColumn<quint32>("options");
    QTest::addColumn<QList<int>>("expected");

    // Nulls sort first; texts by code points unless case-insensitive.
    QTest::newRow("name ascending") << "Name"
                                    << ""
                                    << "" << 0u << QList<int>{6, 2, 1, 3, 5, 4};
    QTest::newRow("name case-insensitive") << "Name"
                                           << ""
                                           << "Name" << 0u << QList<int>{6, 1, 2, 3, 5, 4};
    // The option turns the whole order round, which puts the Null name last.
    QTest::newRow("name descending option")
        << "Name"
        << ""
        << "" << quint32(IndexDef::Descending) << QList<int>{4, 5, 3, 1, 2, 6};
    // After the Null of row 3 the sums rise: -30000, 0, 500, 10000, 125000 units.
    QTest::newRow("amount, nulls first") << "Amount"
                                         << ""
                                         << "" << 0u << QList<int>{3, 2, 5, 6, 4, 1};
    // Active runs Null, false, true and each group is ordered by date, latest first: row 4; then 2
    // and 5; then 6, 1 and 3.
    QTest::newRow("active then date descending") << "Active;Dt"
                                                 << "Dt"
                                                 << "" << 0u << QList<int>{4, 2, 5, 6, 1, 3};
    // Rows 1 and 4 both hold 2.0051. They stay in arrival order although the sort is descending,
    // so the order is stable and not just an ascending one reversed.
    QTest::newRow("price desc keeps equal rows in order") << "Price"
                                                          << "Price"
                                                          << "" << 0u << QList<int>{1, 4, 3, 2, 6, 5};
}

void TestClientDataSet::indexes() {
    QFETCH(QString, fields);
    QFETCH(QString, desc);
    QFETCH(QString, caseIns);
    QFETCH(quint32, options);
    QFETCH(QList<int>, expected);
    ClientDataSet ds;
    DataPacket p = ledgerPacket();
    const Value tie(2.0051); // ties with row 4 on Price
    // Changes Price, column 4, of the first row before loading, giving the table one pair of equal
    // keys.
    p.rows.setValue(0, 4, tie);
    ds.setData(p);
    ds.addIndex(QStringLiteral("ix"), fields, desc, caseIns, options);
    ds.setIndexName(QStringLiteral("ix"));
    QCOMPARE(ids(ds), expected);
    QCOMPARE(ds.currentIndex()->fields, fields);
}

void TestClientDataSet::sortingKeepsCurrentRecord() {
    ClientDataSet ds;
    openLedger(ds);
    ds.setRecNo(2); // Banana
    ds.setIndexFieldNames(QStringLiteral("Name"));
    QCOMPARE(ds.fieldByName(QStringLiteral("id"))->asInteger(), 2);
    // By name Banana happens to be second as well, so this number alone proves little; the
    // descending index below moves the same record to 5.
    QCOMPARE(ds.recNo(), 2);
    ds.addIndex(QStringLiteral("ixName"), QStringLiteral("Name"), QString(), QString(), IndexDef::Descending);
    ds.setIndexName(QStringLiteral("ixName"));
    QCOMPARE(ds.fieldByName(QStringLiteral("id"))->asInteger(), 2);
    QCOMPARE(ds.recNo(), 5);
    // The field list is also reported when the order came from a named index.
    QCOMPARE(ds.indexFieldNames(), QStringLiteral("Name"));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setIndexName(QStringLiteral("none")));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setIndexFieldNames(QStringLiteral("Nope")));
}

void TestClientDataSet::postedRowTakesItsPlaceInIndex() {
    ClientDataSet ds;
    openLedger(ds);
    ds.setIndexFieldNames(QStringLiteral("id"));
    ds.first();
    ds.edit();
    // Id 1 becomes 50. The row keeps its place while being edited and moves to the end once
    // posted, with the cursor following it.
    ds.field(0)->setValue(50);
    ds.post();
    QCOMPARE(ids(ds), QList<int>({2, 3, 4, 5, 6, 50}));
    QCOMPARE(ds.recNo(), 6);
    ds.insert();
    ds.field(0)->setValue(4);
    // The key decides the final place, not the position of the insert: id 4 is filed behind the
    // row that already has 4, as fourth.
    ds.post();
    QCOMPARE(ids(ds), QList<int>({2, 3, 4, 4, 5, 6, 50}));
    QCOMPARE(ds.recNo(), 4); // after the equal key
}

void TestClientDataSet::deletingCurrentIndexRestoresArrivalOrder() {
    ClientDataSet ds;
    openLedger(ds);
    ds.addIndex(QStringLiteral("SortIndexEh"), QStringLiteral("id"), QStringLiteral("id"));
    ds.setIndexName(QStringLiteral("SortIndexEh"));
    QCOMPARE(ids(ds), QList<int>({6, 5, 4, 3, 2, 1}));
    // Deleting the index in use leaves no current index, rather than a name that points to
    // nothing, and the rows return to the order they came in.
    ds.deleteIndex(QStringLiteral("SortIndexEh"));
    QVERIFY(ds.currentIndex() == nullptr);
    QVERIFY(ds.indexName().isEmpty());
    QCOMPARE(ids(ds), QList<int>({1, 2, 3, 4, 5, 6}));
}

void TestClientDataSet::locate_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVector<Value>>("keys");
    QTest::addColumn<bool>("caseIns");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("expectedId"); // 0: not found

    QTest::newRow("exact text") << "Name" << QVector<Value>{"cherry"} << false << false << 3;
    QTest::newRow("case differs") << "Name" << QVector<Value>{"BANANA"} << false << false << 0;
    QTest::newRow("case-insensitive") << "Name" << QVector<Value>{"BANANA"} << true << false << 2;
    QTest::newRow("prefix needs partial") << "Name" << QVector<Value>{"che"} << false << false << 0;
    QTest::newRow("partial") << "Name" << QVector<Value>{"che"} << false << true << 3;
    QTest::newRow("partial case-insensitive") << "Name" << QVector<Value>{"АПЕЛЬ"} << true << true << 4;
    // A key of another kind is converted to the field's type before comparing: the text "5" and
    // the float 5.0 both find id 5.
    QTest::newRow("text id into integer field") << "id" << QVector<Value>{"5"} << false << false << 5;
    QTest::newRow("float id into integer field") << "id" << QVector<Value>{5.0} << false << false << 5;
    // The partial option concerns texts; an integer key is still matched as a whole.
    QTest::newRow("integer id") << "id" << QVector<Value>{Value(4)} << false << true << 4;
    QTest::newRow("integer id absent") << "id" << QVector<Value>{Value(77)} << false << false << 0;
    // Both keys must match in the same row: several rows are active, but just row 6 also holds 500
    // units.
    QTest::newRow("two fields") << "Active;Amount" << QVector<Value>{true, Currency{500}} << false << false
                                << 6;
    // Null is a key like any other here and finds the row without a name.
    QTest::newRow("null key") << "Name" << QVector<Value>{Value()} << false << false << 6;
    QTest::newRow("date text") << "Dt" << QVector<Value>{"01.03.2024"} << false << false << 6;
}

void TestClientDataSet::locate() {
    QFETCH(QString, fields);
    QFETCH(QVector<Value>, keys);
    QFETCH(bool, caseIns);
    QFETCH(bool, partial);
    QFETCH(int, expectedId);
    ClientDataSet ds;
    openLedger(ds);
    // Starts on record 2, so that a failed search can be seen to leave the cursor there.
    ds.setRecNo(2);
    const bool found = ds.locate(fields, keys, LocateOptions{caseIns, partial});
    QCOMPARE(found, expectedId != 0);
    QCOMPARE(ds.fieldByName(QStringLiteral("id"))->asInteger(), expectedId != 0 ? expectedId : 2);
}

// Names repeated, as a column's pool keeps them once: Ё apart from Е, case apart, a prefix of another name,
// Null rows (the first before the pool's first text); "Other" holds one text on two rows (a sparse column).
DataPacket woodsPacket() {
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FieldKey},
                {QStringLiteral("Name"), FieldType::String, 20, 0},
                {QStringLiteral("Other"), FieldType::String, 20, 0}};
    // Ids are the positions plus one: "дуб" stands in rows 4, 7 and 10, "Дуб" in 3 and 12, Null in
    // 1 and 8. The expected ids in the table below are read off this list.
    const char* names[] = {nullptr, "Ёлка",  "Дуб",     "дуб", "Елка", "Липа",
                           "дуб",   nullptr, "дубрава", "дуб", "Ёлка", "Дуб"};
    for (int i = 0; i < 12; ++i)
        p.rows.push_back(Row{Value(i + 1), names[i] ? Value(QString::fromUtf8(names[i])) : Value(),
                             i == 2 || i == 8 ? Value(QStringLiteral("Сосна")) : Value()});
    return p;
}

void TestClientDataSet::textKeyFindsWhatEachRowComparedFinds_data() {
    QTest::addColumn<QString>("view"); // "", a filter, "desc" (by id descending) or "edited"
    QTest::addColumn<QString>("field");
    QTest::addColumn<Value>("key");
    QTest::addColumn<bool>("caseIns");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("expectedId"); // 0: not found

    // Puts the cells in the order the columns were declared; field comes last so that it can
    // default to Name.
    const auto row = [](const char* name, const char* view, Value key, bool ci, bool partial, int id,
                        const char* field = "Name") {
        QTest::newRow(name) << QString::fromLatin1(view) << QString::fromLatin1(field) << key << ci << partial
                            << id;
    };
    row("once", "", "Липа", false, false, 6);
    row("after a Null row holding the pool's first id", "", "Ёлка", false, false, 2);
    row("Е is not Ё", "", "Елка", false, false, 5);
    row("several: the first", "", "дуб", false, false, 4);
    row("case counts", "", "ДУБ", false, false, 0);
    row("absent", "", "Клён", false, false, 0);
    // "Сосна" is present in Other but not in Name, so a search in Name must not find it.
    row("another column's text", "", "Сосна", false, false, 0);
    row("empty text", "", "", false, false, 0);
    row("Null key", "", Value(), false, false, 1);
    row("caseless", "", "ДУБ", true, false, 3);
    row("caseless keeps Ё apart", "", "елка", true, false, 5);
    // Row 3 begins with a capital, so the first name with this beginning is in row 4.
    row("partial", "", "дуб", false, true, 4);
    row("partial, one name", "", "дубр", false, true, 9);
    row("partial caseless", "", "ДУ", true, true, 3);
    row("partial empty: any text", "", "", false, true, 2);
    row("sparse column", "", "Сосна", false, false, 3, "Other");
    row("sparse column: Null key", "", Value(), false, false, 1, "Other");
    // The filter leaves rows 5 to 12, which lie together; the first "дуб" among them is row 7, not
    // the hidden row 4.
    row("filtered, a run", "[id] > 4", "дуб", false, false, 7);
    row("filtered, a run: once", "[id] > 4", "Ёлка", false, false, 11);
    // Hiding row 4 alone leaves a gap in the visible rows, and the search has to step over it to
    // row 7.
    row("filtered with gaps", "[id] <> 4", "дуб", false, false, 7);
    row("filtered out", "[id] > 5", "Елка", false, false, 0);
    row("filtered: Null key", "[id] > 4", Value(), false, false, 8);
    // The first match counts in the order shown: descending by id, row 10 comes before 7 and 4.
    row("sorted", "desc", "дуб", false, false, 10);
    row("sorted: Null key", "desc", Value(), false, false, 8);
    row("sorted: caseless", "desc", "дуб", true, false, 12);
    row("sorted: partial", "desc", "дуб", false, true, 10);
    // After the edits row 4 reads "дубок" and row 6 reads "дуб", so row 6 is now the first match,
    // ahead of row 7.
    row("edited: a second pooled copy", "edited", "дуб", false, false, 6);
    // Row 6 was the single "Липа" and has been renamed: a text that was once in the column must
    // not be found when no row holds it.
    row("edited: a text no row holds", "edited", "Липа", false, false, 0);
    row("edited: a row made Null", "edited", "Ёлка", false, false, 11);
}

// Would catch a locate of one text key that judges the column's pooled texts and scans their ids finding
// another row than comparing each row's text does: the expected row and the same key asked twice over
// ("Name;Name", compared row by row) must agree, and a key not found leaves the cursor where it was.
void TestClientDataSet::textKeyFindsWhatEachRowComparedFinds() {
    QFETCH(QString, view);
    QFETCH(QString, field);
    QFETCH(Value, key);
    QFETCH(bool, caseIns);
    QFETCH(bool, partial);
    QFETCH(int, expectedId);
    ClientDataSet ds;
    ds.setData(woodsPacket());
    if (view == QLatin1String("desc")) {
        ds.addIndex(QStringLiteral("ixDesc"), QStringLiteral("id"), QStringLiteral("id"));
        ds.setIndexName(QStringLiteral("ixDesc"));
    } else if (view == QLatin1String("edited")) {
        // Renames through locate, edit and post, so the column's texts change the way a user's
        // edits would change them.
        const auto setName = [&ds](int id, const Value& name) {
            ds.locate(QStringLiteral("id"), Value(id));
            ds.edit();
            ds.fieldByName(QStringLiteral("Name"))->setValue(name);
            ds.post();
        };
        setName(6, Value(QStringLiteral("дуб")));
        setName(4, Value(QStringLiteral("дубок")));
        setName(2, Value());
    } else if (!view.isEmpty()) {
        ds.setFilter(view);
        ds.setFiltered(true);
    }
    const LocateOptions o{caseIns, partial};
    const auto currentId = [&ds] {
        return static_cast<int>(ds.fieldByName(QStringLiteral("id"))->asInteger());
    };
    // Starts from the last row, so a match elsewhere has to move the cursor and a miss has to
    // leave it there.
    ds.last();
    const int lastId = currentId();
    QCOMPARE(ds.locate(field, key, o), expectedId != 0);
    QCOMPARE(currentId(), expectedId != 0 ? expectedId : lastId);
    const int found = ds.recNo();
    ds.last();
    // The same key on the same field twice has the same meaning, but goes the way of several keys.
    // Both searches must stop on the same record.
    QCOMPARE(ds.locate(field + QLatin1Char(';') + field, {key, key}, o), expectedId != 0);
    QCOMPARE(ds.recNo(), found);
    // lookup takes no options, so it is comparable with the exact search alone; for a missing key
    // it gives Null.
    if (!caseIns && !partial)
        QCOMPARE(ds.lookup(field, key, QStringLiteral("id")), expectedId != 0 ? Value(expectedId) : Value());
}

void TestClientDataSet::lookupDoesNotMoveCursor() {
    ClientDataSet ds;
    openLedger(ds);
    ds.setRecNo(3);
    QCOMPARE(ds.lookup(QStringLiteral("id"), Value(2), QStringLiteral("Name")), Value("Banana"));
    QVERIFY(ds.lookup(QStringLiteral("id"), Value(77), QStringLiteral("Name")).isNull());
    // Several result fields come back as a list in the order they were asked for.
    QCOMPARE(ds.lookupValues(QStringLiteral("Name"), {"apple"}, QStringLiteral("id;Price")),
             QVector<Value>({Value(1), Value(2.0)}));
    QCOMPARE(ds.recNo(), 3);
    // Two key fields with a single key value are refused, not matched on the first field alone.
    QVERIFY_THROWS_EXCEPTION(DataSetError,
                             ds.lookup(QStringLiteral("id;Name"), Value(1), QStringLiteral("id")));
}

void TestClientDataSet::aggregates_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<Value>("expected");

    // 125000 - 30000 + 10000 + 0 + 500 units; the Null of row 3 adds nothing and does not make the
    // sum Null.
    QTest::newRow("sum currency skips null") << "SUM(Amount)" << false << Value(Currency{105500});
    QTest::newRow("sum integer") << "sum([id])" << false << Value(qint64(21));
    QTest::newRow("count field skips null") << "COUNT(Amount)" << false << Value(qint64(5));
    QTest::newRow("count star") << "COUNT(*)" << false << Value(qint64(6));
    QTest::newRow("count text skips null") << "COUNT(Name)" << false << Value(qint64(5));
    QTest::newRow("count boolean skips null") << "COUNT(Active)" << false << Value(qint64(5));
    QTest::newRow("min float") << "MIN(Price)" << false << Value(-1.5);
    QTest::newRow("max date") << "MAX(Dt)" << false << Value(DateTime::fromDate(2024, 3, 1));
    // Texts compare by code points, as under an index, so the capital in "Banana" puts it before
    // "apple".
    QTest::newRow("min text") << "MIN(Name)" << false << Value("Banana");
    // The five amounts add up to 10.55 and are divided by five, not by six rows; the result is a
    // float, not a currency.
    QTest::newRow("avg currency") << "AVG(Amount)" << false << Value(10.55 / 5);
    // The filter leaves rows 1 and 6: 125000 + 500 units.
    QTest::newRow("visible rows only") << "SUM(Amount)" << true << Value(Currency{125500});
    QTest::newRow("count of none") << "COUNT(Price)" << true << Value(qint64(2));
}

void TestClientDataSet::aggregates() {
    QFETCH(QString, expression);
    QFETCH(bool, filtered);
    QFETCH(Value, expected);
    ClientDataSet ds;
    openLedger(ds);
    ds.setFilter(QStringLiteral("Active = TRUE AND id <> 3"));
    ds.setFiltered(filtered);
    const Value got = ds.aggregate(expression);
    // The kind is checked too, because a sum of currency must stay currency and a count must be an
    // integer.
    QVERIFY2(Value::sameValue(got, expected) && got.kind() == expected.kind(), qPrintable(got.debugText()));
}

void TestClientDataSet::bookmarksSurviveSortAndFilter() {
    ClientDataSet ds;
    openLedger(ds);
    ds.setRecNo(5);
    // A bookmark stands for a record, not a place: it still finds id 5 after the rows are sorted.
    const Bookmark b = ds.bookmark();
    ds.setIndexFieldNames(QStringLiteral("Name"));
    ds.first();
    ds.gotoBookmark(b);
    QCOMPARE(ds.fieldByName(QStringLiteral("id"))->asInteger(), 5);

    ds.setFilter(QStringLiteral("id < 5"));
    ds.setFiltered(true);
    // A hidden record makes its bookmark invalid for as long as the filter hides it; with the
    // filter off the same bookmark works again. Deleting the record is what ends it.
    QVERIFY(!ds.bookmarkValid(b));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.gotoBookmark(b));
    ds.setFiltered(false);
    QVERIFY(ds.bookmarkValid(b));
    ds.gotoBookmark(b);
    ds.deleteRecord();
    QVERIFY(!ds.bookmarkValid(b));
    // Numbers that belong to no record are answered with false and do not throw, so any stored
    // bookmark can be asked about.
    QVERIFY(!ds.bookmarkValid(-1));
    QVERIFY(!ds.bookmarkValid(1000));
}

void TestClientDataSet::filterHidesPostedRowAndUsesHandler() {
    ClientDataSet ds;
    openLedger(ds);
    ds.setFilter(QStringLiteral("Active = TRUE"));
    ds.setFiltered(true);
    QCOMPARE(ids(ds), QList<int>({1, 3, 6}));
    ds.setRecNo(2);
    ds.edit();
    // Record 2 of the visible rows is id 3. The row stays visible while being edited and is judged
    // by the filter when posted; the cursor is then on id 6, which moved up to its place.
    ds.fieldByName(QStringLiteral("Active"))->setValue(false);
    ds.post();
    QCOMPARE(ids(ds), QList<int>({1, 6}));
    QCOMPARE(ds.recNo(), 2);
    // The handler and the text must both accept.
    ds.onFilterRecord = [](ClientDataSet& d) { return d.fieldByName(QStringLiteral("id"))->asInteger() > 1; };
    // Switching the filter off and on has the rows judged again, now by the new handler as well.
    // Of the active rows 1 and 6, the handler refuses id 1.
    ds.setFiltered(false);
    ds.setFiltered(true);
    QCOMPARE(ids(ds), QList<int>({6}));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFilter(QStringLiteral("Active = ")));
    QCOMPARE(ds.filter(), QStringLiteral("Active = TRUE")); // a refused text leaves the old one
}

void TestClientDataSet::disabledControlsHoldSignals() {
    ClientDataSet ds;
    openLedger(ds);
    // The spies are attached after loading, so the signals of opening are not counted.
    QSignalSpy reset(&ds, &ClientDataSet::dataReset);
    QSignalSpy current(&ds, &ClientDataSet::currentChanged);
    QSignalSpy changed(&ds, &ClientDataSet::rowChanged);
    {
        ControlsDisabler outer(ds);
        // A second level inside the first: the calls nest, and signals resume when each disable
        // has met its enable.
        ds.disableControls();
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            ds.fieldByName(QStringLiteral("Price"))->setValue(1.0);
            ds.post();
        }
        ds.enableControls();
        QCOMPARE(reset.count(), 0); // still disabled once
    }
    // The six edits and all the moves are told as a single reset and a single change of the
    // current row, sent when the outer guard goes out of scope.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(current.count(), 1);
    QVERIFY(!ds.controlsDisabled());
}

// A view keeps its sums while the content version stays: a sort of the same rows must leave it, and every
// change of the rows shown or of their values must move it, also one made with the controls disabled.
void TestClientDataSet::contentVersionOutlivesOnlyASort() {
    ClientDataSet ds;
    openLedger(ds);
    quint64 seen = ds.contentVersion();
    // Tells whether the version changed since it was last asked and takes the present one as the
    // new starting point, so each check covers the steps since the one before.
    const auto moved = [&] {
        const bool m = ds.contentVersion() != seen;
        seen = ds.contentVersion();
        return m;
    };
    ds.setIndexFieldNames(QStringLiteral("Name"));
    QVERIFY(!moved());
    ds.addIndex(QStringLiteral("ix"), QStringLiteral("Price"), QStringLiteral("Price"));
    ds.setIndexName(QStringLiteral("ix"));
    // Defining "ix" again while it is in use sorts the rows at once by the new fields, without
    // setting the index name a second time.
    ds.addIndex(QStringLiteral("ix"), QStringLiteral("id"), QStringLiteral("id"));
    QCOMPARE(ids(ds), QList<int>({6, 5, 4, 3, 2, 1}));
    QVERIFY(!moved());

    ds.setFilter(QStringLiteral("Active = TRUE"));
    ds.setFiltered(true);
    QVERIFY(moved());
    ds.setIndexFieldNames(QStringLiteral("Name"));
    QVERIFY(!moved());
    {
        // Signals are held inside this block, so the version is the one sign of the change that a
        // view could still read afterwards.
        ControlsDisabler disabled(ds);
        ds.first();
        ds.edit();
        ds.fieldByName(QStringLiteral("Price"))->setValue(7.5);
        ds.post();
    }
    QVERIFY(moved());
    // A value written in place counts as a change of content just as a posted edit does.
    ds.setValuesAt(0, {ds.fieldIndex(QStringLiteral("Price"))}, {Value(8.5)});
    QVERIFY(moved());
    // A sort judges the filter again: a handler that now refuses a row makes other content.
    ds.onFilterRecord = [](ClientDataSet& d) {
        return d.fieldByName(QStringLiteral("id"))->asInteger() != 3;
    };
    ds.setIndexFieldNames(QStringLiteral("id"));
    QCOMPARE(ids(ds), QList<int>({1, 6}));
    QVERIFY(moved());
}

void TestClientDataSet::signalsForGridModel() {
    ClientDataSet ds;
    openLedger(ds);
    QSignalSpy inserted(&ds, &ClientDataSet::rowInserted);
    QSignalSpy removed(&ds, &ClientDataSet::rowRemoved);
    QSignalSpy changed(&ds, &ClientDataSet::rowChanged);
    QSignalSpy state(&ds, &ClientDataSet::stateChanged);
    // Rows in signals, setCurrentRow and valueAt count from 0, so this is the second record.
    ds.setCurrentRow(1);
    QCOMPARE(ds.currentRow(), 1);
    ds.insert();
    QCOMPARE(inserted.takeFirst().at(0).toInt(), 1);
    ds.fieldByName(QStringLiteral("Name"))->setValue("kiwi");
    // The grid hears of a value when it is set, before the row is posted.
    QCOMPARE(changed.takeLast().at(0).toInt(), 1);
    QCOMPARE(ds.valueAt(1, 1), Value("kiwi")); // the grid sees the edit buffer
    QCOMPARE(ds.updateStatusAt(1), UpdateStatus::Inserted);
    ds.post();
    ds.deleteRecord();
    QCOMPARE(removed.takeFirst().at(0).toInt(), 1);
    QVERIFY(state.count() >= 2);
    QCOMPARE(ds.displayTextAt(0, 3), QStringLiteral("15.01.2024"));
    // A row outside the data reads as Null, so a view asking too far gets an empty cell.
    QVERIFY(ds.valueAt(99, 0).isNull());
}

void TestClientDataSet::calculatedFields() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("Qty"), FieldType::Integer);
    ds.addField(QStringLiteral("Price"), FieldType::Currency);
    ds.addField(QStringLiteral("Total"), FieldType::Currency, 0, FieldKind::Calculated);
    // Runs with the dataset in a state of its own, CalcFields, in which the calculated field may
    // be written. With no Qty the total is left unset.
    ds.onCalcFields = [](ClientDataSet& d) {
        QCOMPARE(d.state(), DataSetState::CalcFields);
        const Value q = d.fieldByName(QStringLiteral("Qty"))->value();
        if (!q.isNull())
            d.fieldByName(QStringLiteral("Total"))
                ->setValue(Currency{q.toInt() * d.fieldByName(QStringLiteral("Price"))->asCurrency().units});
    };
    ds.createDataSet();
    ds.append();
    ds.field(0)->setValue(3);
    ds.field(1)->setValue(Currency{25000});
    // 3 times 25000 units; the total follows the edit buffer and does not wait for the post.
    QCOMPARE(ds.field(2)->asCurrency(), Currency{75000}); // recalculated while editing
    ds.post();
    QCOMPARE(ds.aggregate(QStringLiteral("SUM(Total)")), Value(Currency{75000}));
    // The edit opens the row first, so the refusal concerns the calculated field itself and not
    // the Browse state.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.edit(), ds.field(2)->setValue(Currency{1}));
    QCOMPARE(ds.delta().fields.size(), 2); // never sent
    // Rows arriving in a packet are calculated too.
    DataPacket p;
    // The packet has no Total column: calculated fields need not arrive with the data, and the row
    // shows 2 times 10000 units.
    p.fields = {{QStringLiteral("Qty"), FieldType::Integer}, {QStringLiteral("Price"), FieldType::Currency}};
    p.rows = {{Value(2), Value(Currency{10000})}};
    ds.setData(p);
    QCOMPARE(ds.valueAt(0, 2), Value(Currency{20000}));
}

// Lines of id, Qty, Price (and Name when the rows carry a fourth cell) with a calculated Total.
static void setPricedLines(ClientDataSet& ds, const QVector<Row>& rows) {
    // Name goes between Price and Total, so Total is column 3 in rows of three cells and column 4
    // in rows of four.
    const bool named = !rows.isEmpty() && rows.first().size() > 3;
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    ds.addField(QStringLiteral("Qty"), FieldType::Float);
    ds.addField(QStringLiteral("Price"), FieldType::Float);
    if (named)
        ds.addField(QStringLiteral("Name"), FieldType::String, 20);
    ds.addField(QStringLiteral("Total"), FieldType::Float, 0, FieldKind::Calculated);
    // Set before the data is loaded, so that the arriving rows get their totals.
    ds.onCalcFields = [](ClientDataSet& d) {
        d.fieldByName(QStringLiteral("Total"))
            ->setValue(d.fieldByName(QStringLiteral("Qty"))->asFloat() *
                       d.fieldByName(QStringLiteral("Price"))->asFloat());
    };
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer},
                {QStringLiteral("Qty"), FieldType::Float},
                {QStringLiteral("Price"), FieldType::Float}};
    if (named)
        p.fields.push_back({QStringLiteral("Name"), FieldType::String, 20});
    p.rows = rows;
    ds.setData(p);
}

// A pass writing rows in place must leave what edit, setting and post leave: the same log and delta, the
// calculated fields, the row's place under an index; unchanged values log nothing.
// The log keeps only the cells a row's edits changed, each as first read: a cell another edit changes later,
// one written in place, one changed back and the calculated one must all still send, reload and cancel as
// read.
void TestClientDataSet::changeLogKeepsEachCellAsFirstRead() {
    ClientDataSet ds;
    setPricedLines(ds, {{Value(1), Value(2.0), Value(5.0), Value("болт")},
                        {Value(2), Value(1.0), Value(7.0), Value("гайка")}});
    const DataPacket before = ds.data();

    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("Qty"))->setValue(Value(3.0));
    ds.post();
    ds.edit();
    ds.fieldByName(QStringLiteral("Name"))->setValue(Value("винт"));
    ds.post();
    // Price is changed in place between two ordinary edits, so one log entry mixes both ways of
    // writing.
    ds.setValuesAt(0, {2}, {Value(6.0)});
    ds.edit();
    ds.fieldByName(QStringLiteral("Qty"))->setValue(Value(2.0)); // back to the value read
    ds.post();
    QCOMPARE(ds.fieldByName(QStringLiteral("Qty"))->oldValue(), Value(2.0));
    QCOMPARE(ds.fieldByName(QStringLiteral("Price"))->oldValue(), Value(5.0));
    QCOMPARE(ds.fieldByName(QStringLiteral("Total"))->asFloat(), 12.0);

    const ChangePacket d = ds.delta();
    // Three posts and one write in place on the same row make one change.
    QCOMPARE(d.changes.size(), 1);
    QCOMPARE(d.changes[0].oldValues, (Row{Value(1), Value(2.0), Value(5.0), Value("болт")}));
    QCOMPARE(d.changes[0].newValues, (Row{Value(1), Value(2.0), Value(6.0), Value("винт")}));
    // Qty returned to 2.0 and no longer counts as changed; Price and Name do. The calculated Total
    // has no flag at all.
    QCOMPARE(d.changes[0].changed, (QVector<bool>{false, false, true, true}));

    ClientDataSet reloaded;
    // The saved bytes carry the log along with the rows, so pending changes survive a save and a
    // load.
    reloaded.loadFromBytes(ds.saveToBytes());
    QCOMPARE(reloaded.delta(), d);

    ds.cancelUpdates();
    QCOMPARE(ds.changeCount(), 0);
    QCOMPARE(ds.data(), before);
    // After cancelling, Total is worked out again from the values as read: 2.0 times 5.0.
    QCOMPARE(ds.valueAt(0, 4), Value(10.0));
}

void TestClientDataSet::valuesWrittenInPlaceAsAnEditWould() {
    auto make = [](ClientDataSet& ds) {
        setPricedLines(ds, {{Value(1), Value(2.0), Value(5.0)},
                            {Value(2), Value(1.0), Value(7.0)},
                            {Value(3), Value(4.0), Value()}});
    };
    // The model to compare with: an ordinary edit of the second row, with the same two values that
    // are later written in place.
    ClientDataSet edited;
    make(edited);
    edited.setRecNo(2);
    edited.edit();
    edited.fieldByName(QStringLiteral("Price"))->setValue(Value(3));
    edited.fieldByName(QStringLiteral("Qty"))->setValue(Value());
    edited.post();

    ClientDataSet written;
    make(written);
    QSignalSpy changed(&written, &ClientDataSet::rowChanged);
    written.setValuesAt(0, {2}, {Value(5.0)}); // the same value: nothing logged, nothing said
    QCOMPARE(written.changeCount(), 0);
    QCOMPARE(changed.size(), 0);
    // Columns and values are paired by position and may come in any order. The integer 3 is
    // converted to the field's type, as setValue would do.
    written.setValuesAt(1, {2, 1}, {Value(3), Value()}); // an Integer for a Float field
    // Two cells written in one call give one signal for the row.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(written.valueAt(1, 2), Value(3.0));
    // A Null Qty reads as 0 in the calculation, so the total is 0.0 and not Null.
    QCOMPARE(written.valueAt(1, 3), Value(0.0)); // calculated
    QCOMPARE(written.updateStatusAt(1), UpdateStatus::Modified);
    QCOMPARE(written.recNo(), 1); // the cursor stays
    const ChangePacket a = edited.delta();
    const ChangePacket b = written.delta();
    QCOMPARE(b.changes.size(), 1);
    QCOMPARE(b.changes[0].oldValues, a.changes[0].oldValues);
    QCOMPARE(b.changes[0].newValues, a.changes[0].newValues);
    QCOMPARE(b.changes[0].changed, a.changes[0].changed);
    // A second write keeps the values as read as the old ones.
    written.setValuesAt(1, {2}, {Value(4.0)});
    // 7.0 is the price as read; the 3.0 written in between must not replace it.
    QCOMPARE(written.delta().changes[0].oldValues[2], Value(7.0));

    // Under an index the row takes its place.
    written.setIndexFieldNames(QStringLiteral("Price"));
    QCOMPARE(written.valueAt(0, 0), Value(3)); // Null price first
    // Price 9.0 is now the highest, so the row moves from first to last at once, without a post.
    written.setValuesAt(0, {2}, {Value(9.0)});
    QCOMPARE(written.valueAt(2, 0), Value(3));

    // Refused where an edit would be: a calculated field, a dataset being edited, a read-only dataset.
    QVERIFY_THROWS_EXCEPTION(DataSetError, written.setValuesAt(0, {3}, {Value(1.0)}));
    written.edit();
    QVERIFY_THROWS_EXCEPTION(DataSetError, written.setValuesAt(0, {2}, {Value(1.0)}));
    written.cancel();
    written.setReadOnly(true);
    QVERIFY_THROWS_EXCEPTION(DataSetError, written.setValuesAt(0, {2}, {Value(1.0)}));
}

void TestClientDataSet::fieldNamesFoundWithoutRegardToCase() {
    FakeProvider provider;
    ClientDataSet ds;
    // The name is Cyrillic, so ignoring case has to work beyond Latin letters.
    ds.addField(QStringLiteral("Итог"), FieldType::Float, 0, FieldKind::Calculated);
    QCOMPARE(ds.fieldIndex(QStringLiteral("итог")), 0);
    ds.setProvider(&provider, QStringLiteral("dsLedger"));
    ds.open(); // the packet's fields come before the declared one
    // The six fields of the packet take places 0 to 5 and push the declared calculated field from
    // 0 to 6.
    QCOMPARE(ds.fieldIndex(QStringLiteral("ИТОГ")), 6);
    QCOMPARE(ds.fieldIndex(QStringLiteral("price")), 4);
    QCOMPARE(ds.fieldIndex(QStringLiteral("NAME")), 1);
    QCOMPARE(ds.fieldIndex(QStringLiteral("Nam")), -1);
    ds.close();
    ds.clearFields();
    // A name that was found before must be forgotten along with the fields.
    QCOMPARE(ds.fieldIndex(QStringLiteral("name")), -1);
}

void TestClientDataSet::handlersRunInOrder() {
    ClientDataSet ds;
    QStringList log;
    // Makes a handler that adds its own name to the log; the log is captured by reference and
    // outlives the calls made here.
    auto note = [&log](const char* what) { return [&log, what](ClientDataSet&) { log << what; }; };
    ds.beforeOpen = note("beforeOpen");
    ds.afterOpen = note("afterOpen");
    ds.beforeInsert = note("beforeInsert");
    ds.onNewRecord = [&log](ClientDataSet& d) {
        log << "onNewRecord";
        // Values set here are in the row before afterInsert runs, and the program sees them as
        // soon as append returns.
        d.field(0)->setValue(-1); // defaults go in here
    };
    ds.afterInsert = note("afterInsert");
    ds.beforePost = note("beforePost");
    ds.afterPost = note("afterPost");
    ds.beforeScroll = note("beforeScroll");
    ds.afterScroll = note("afterScroll");
    ds.beforeDelete = note("beforeDelete");
    ds.afterDelete = note("afterDelete");
    ds.beforeClose = note("beforeClose");
    ds.afterClose = note("afterClose");
    ds.addField(QStringLiteral("id"), FieldType::Integer);
    ds.createDataSet();
    ds.append();
    QCOMPARE(ds.field(0)->value(), Value(-1));
    ds.post();
    ds.append();
    ds.post();
    // From the second row to the first: this is the one pair of scroll calls in the list below, as
    // neither append nor the deletion reports a scroll.
    ds.first();
    ds.deleteRecord();
    ds.close();
    QCOMPARE(log, QStringList({"beforeOpen", "afterOpen", "beforeInsert", "onNewRecord", "afterInsert",
                               "beforePost", "afterPost", "beforeInsert", "onNewRecord", "afterInsert",
                               "beforePost", "afterPost", "beforeScroll", "afterScroll", "beforeDelete",
                               "afterDelete", "beforeClose", "afterClose"}));
    // A before-handler that throws stops the action.
    ds.createDataSet();
    // beforeInsert runs before anything has changed, so the exception leaves the dataset in Browse
    // with no half-made row.
    ds.beforeInsert = [](ClientDataSet&) { throw DataSetError(QStringLiteral("no")); };
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.append());
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ds.recordCount(), 0);
}

void TestClientDataSet::displayText_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two decimals") << Value(3) << FieldType::Integer << "0.00"
                                  << "3,00";
    QTest::newRow("currency rounds half up") << Value(Currency{123450}) << FieldType::Currency << "0.0"
                                             << "12,3";
    // 12.345 lies exactly between 12.34 and 12.35. Currency holds it exactly in ten-thousandths,
    // so the half goes up reliably.
    QTest::newRow("currency rounds exact") << Value(Currency{123450}) << FieldType::Currency << "0.00"
                                           << "12,35";
    // The format is written with a comma for grouping and a point for decimals; the text comes out
    // with no-break spaces and a decimal comma.
    QTest::newRow("grouping") << Value(1234567.891) << FieldType::Float << "#,##0.00"
                              << "1\u00A0234\u00A0567,89";
    QTest::newRow("negative grouping") << Value(-1234.5) << FieldType::Float << "#,##0.00"
                                       << "-1\u00A0234,50";
    // Spaces between digit places ask for grouping just as the comma does, and give the same
    // no-break spaces.
    QTest::newRow("spaces between digits") << Value(1234567.891) << FieldType::Float << "### ### ##0.00"
                                           << "1\u00A0234\u00A0567,89";
    // Groups without digits leave no spaces in front of the number.
    QTest::newRow("spaces, small") << Value(12.5) << FieldType::Float << "### ### ##0.00"
                                   << "12,50";
    // A # shows no digit for a zero, so nothing stands before the comma.
    QTest::newRow("optional decimals") << Value(0.5) << FieldType::Float << "#.##"
                                       << ",5";
    // Sections are divided by semicolons: positive, negative, zero. The quoted text is shown as it
    // stands.
    QTest::newRow("zero section") << Value(0.0) << FieldType::Float << "0.00;-0.00;'-'"
                                  << "-";
    QTest::newRow("date") << Value(DateTime::fromDate(2024, 3, 5, 7, 8, 9)) << FieldType::DateTime
                          << "dd.mm.yyyy"
                          << "05.03.2024";
    QTest::newRow("date and minutes")
        << Value(DateTime::fromDate(2024, 3, 5, 7, 8, 9)) << FieldType::DateTime << "dd.mm.yyyy hh:nn"
        << "05.03.2024 07:08";
    // The same letters mean the month in a date and minutes after hh: 08 is shown here, not the
    // month 03.
    QTest::newRow("mm after hh is minutes")
        << Value(DateTime::fromDate(2024, 3, 5, 7, 8, 9)) << FieldType::DateTime << "hh:mm:ss"
        << "07:08:09";
    QTest::newRow("iso date") << Value(DateTime::fromDate(2024, 3, 5)) << FieldType::DateTime << "yyyy-mm-dd"
                              << "2024-03-05";
    QTest::newRow("null is empty") << Value() << FieldType::Float << "0.00"
                                   << "";
    QTest::newRow("no format") << Value(1.5) << FieldType::Float << ""
                               << "1,5";
    // -123450 units are -12.345: without a format the decimals that are needed are shown, without
    // a trailing zero.
    QTest::newRow("currency, no format") << Value(Currency{-123450}) << FieldType::Currency << ""
                                         << "-12,345";
    QTest::newRow("integer, no format, no grouping") << Value(1234567) << FieldType::Integer << ""
                                                     << "1234567";
}

void TestClientDataSet::displayText() {
    QFETCH(Value, value);
    QFETCH(FieldType, type);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    ClientDataSet ds;
    Field* f = ds.addField(QStringLiteral("F"), type);
    f->setDisplayFormat(format);
    ds.createDataSet();
    // A value can be set just in a row being edited, so an empty dataset gets a new row first; it
    // is not posted, and displayText reads the edit buffer.
    ds.append();
    f->setValue(value);
    QCOMPARE(f->displayText(), expected);
}

RAVEL_TEST_GUILESS_MAIN(TestClientDataSet)

} // namespace tst_clientdataset

#include "tst_clientdataset.moc"
