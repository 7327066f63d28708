#include "platform/net/Protocol.h"
#include "tests/support/TestMain.h"

#include <QCborStreamWriter>
#include <QStringDecoder>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <bit>
#include <cmath>

namespace tst_protocol {

using namespace ravel;
using namespace ravel::net;

class tst_Protocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodingChargesBeforeItKeeps_data();
    void decodingChargesBeforeItKeeps();
    void decodingChargeIsExactAndBounded();
    void valuesSurviveTheWire();
    void requestsRoundTrip();
    void sparseUpdatesRoundTrip();
    void earlierKeyGoesIntoASparseUpdate_data();
    void earlierKeyGoesIntoASparseUpdate();
    void repliesRoundTrip();
    void answersLeaveOutWhatTheClientSent();
    void unchangedShownCellsOfAnUpdateStayWithTheClient();
    void echoOfARowNotSentIsRefused();
    void newRowsComeBackAsTheirKeys();
    void insertBlocksTravelCellForCell();
    void malformedInsertBlocksAreRefused_data();
    void malformedInsertBlocksAreRefused();
    void updateBlocksTravelCellForCell();
    void malformedUpdateBlocksAreRefused_data();
    void malformedUpdateBlocksAreRefused();
    void textsRepeatedInACellDecodeAsSent();
    void chunksDecodeIntoOneTable();
    void rowsWrittenCellByCellDecodeAsRows();
    void rowsGoOutAsTheStandardWriterWritesThem_data();
    void rowsGoOutAsTheStandardWriterWritesThem();
    void rowsInEveryEncodingDecodeAlike_data();
    void rowsInEveryEncodingDecodeAlike();
    void argumentsInEveryEncodingDecodeAlike_data();
    void argumentsInEveryEncodingDecodeAlike();
    void onlyWellFormedUtf8GoesOutAsText_data();
    void onlyWellFormedUtf8GoesOutAsText();
    void everyShortSequenceIsJudgedAsTheDecoder();
    void brokenChunkLeavesTheTable_data();
    void brokenChunkLeavesTheTable();
    void malformedMessagesAreRefused_data();
    void malformedMessagesAreRefused();
    void everyTruncationIsRefused();
    void framesArriveInPieces();
    void badFrameLengthsAreRefused_data();
    void badFrameLengthsAreRefused();
    void limitIsCheckedFromTheHeaderAlone();
};

static Row allKinds() {
    return {Value(),
            Value::unassigned(),
            Value(true),
            Value(false),
            Value(qint64(-9007199254740993LL)),
            Value(std::numeric_limits<qint64>::max()),
            Value(std::numeric_limits<qint64>::min()),
            Value(0.1),
            Value(Currency{-12345678}),
            Value(DateTime::fromDate(2026, 12, 13, 23, 59, 59, 999)),
            Value(QStringLiteral("Счёт № 5 «Касса»")),
            Value(QString()),
            Value(QByteArray("\0\1\2", 3))};
}

static Request request(qint64 id, RequestOp op, const QString& object, const QString& name) {
    Request r;
    r.id = id;
    r.op = op;
    r.object = object;
    r.name = name;
    return r;
}

void tst_Protocol::valuesSurviveTheWire() {
    Request r = request(7, RequestOp::Call, QStringLiteral("svc_Dict.Dic"), QStringLiteral("X"));
    r.args = allKinds();
    const Request back = decodeRequest(encodeRequest(r));
    QCOMPARE(back.args.size(), r.args.size());
    for (int i = 0; i < r.args.size(); ++i)
        QVERIFY2(back.args[i] == r.args[i],
                 qPrintable(back.args[i].debugText() + " vs " + r.args[i].debugText()));
}

void tst_Protocol::requestsRoundTrip() {
    Request open = request(1, RequestOp::Open, QStringLiteral("svc_Dict.Dic"), QStringLiteral("dsBsnByFunc"));
    open.params = {{QStringLiteral("@id_User"), Value(5)}, {QStringLiteral("@UID"), Value()}};
    QCOMPARE(decodeRequest(encodeRequest(open)), open);

    Request apply = open;
    apply.op = RequestOp::Apply;
    apply.packet.fields = {{QStringLiteral("id"), FieldType::AutoInc, 0, FieldKey},
                           {QStringLiteral("Name"), FieldType::String, 50, 0}};
    RowChange ins;
    ins.kind = RowChange::Kind::Insert;
    ins.newValues = {Value(), Value(QStringLiteral("Новый"))};
    RowChange mod;
    mod.kind = RowChange::Kind::Modify;
    mod.oldValues = {Value(3), Value(QStringLiteral("Старый"))};
    mod.newValues = {Value(3), Value(QStringLiteral("Новый"))};
    mod.changed = {false, true};
    RowChange del;
    del.kind = RowChange::Kind::Delete;
    del.oldValues = {Value(4), Value(QStringLiteral("x"))};
    apply.packet.changes = {ins, mod, del};
    QCOMPARE(decodeRequest(encodeRequest(apply)), apply);

    // An update goes as its new row and the old cells that are not the same: whatever the flags say, and
    // to the kind and the sign of a zero, it arrives as it was made; rows of odd widths arrive as they are.
    const auto update = [](const Row& old, const Row& now, const QVector<bool>& changed) {
        RowChange c;
        c.kind = RowChange::Kind::Modify;
        c.oldValues = old;
        c.newValues = now;
        c.changed = changed;
        return c;
    };
    Request updates = apply;
    Row wide = allKinds();
    Row other = wide;
    other[2] = Value(false);
    other[7] = Value(qint64(0));
    other[11] = Value(-0.0);
    updates.packet.changes = {update(wide, other, QVector<bool>(wide.size(), false)),
                              update(wide, wide, QVector<bool>(wide.size(), true)), update(other, wide, {}),
                              update({}, wide, QVector<bool>(wide.size())),
                              update({Value(1)}, {Value(1), Value(2)}, {false, true})};
    const QByteArray sparse = encodeRequest(updates);
    const Request got = decodeRequest(sparse);
    QCOMPARE(got, updates);
    QVERIFY(std::signbit(got.packet.changes[0].newValues[11].asFloat()));
    // An update changing nothing takes about the bytes of an insert of its row, not those of two rows.
    const auto added = [&](const RowChange& c) {
        Request one = updates;
        one.packet.changes = {c};
        Request two = one;
        two.packet.changes.append(c);
        return encodeRequest(two).size() - encodeRequest(one).size();
    };
    RowChange insert;
    insert.kind = RowChange::Kind::Insert;
    insert.newValues = wide;
    QVERIFY(added(update(wide, wide, QVector<bool>(wide.size(), false))) <= added(insert) + 4);

    // Writes carry their retry key through; a request without one is encoded as before keys existed.
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    Request keyedApply = apply;
    keyedApply.retryKey = key;
    QCOMPARE(decodeRequest(encodeRequest(keyedApply)), keyedApply);
    // A keyed write is known again by what it says, whatever its id: its body as read is the one written.
    Request resent = keyedApply;
    resent.id = 100000;
    const QByteArray body = requestBody(keyedApply);
    QCOMPARE(requestBody(decodeRequest(encodeRequest(resent))).toHex(), body.toHex());
    resent.packet.changes[1].newValues[1] = Value(QStringLiteral("Другой"));
    QVERIFY(requestBody(decodeRequest(encodeRequest(resent))) != body);
    Request call;
    call.id = 2;
    call.object = QStringLiteral("svc_Dict.Dic");
    call.name = QStringLiteral("MSG_Edit");
    call.args = {Value(1)};
    const QByteArray plain = encodeRequest(call);
    QCOMPARE(decodeRequest(plain), call);
    call.retryKey = key;
    const QByteArray keyed = encodeRequest(call);
    QCOMPARE(decodeRequest(keyed), call);
    QCOMPARE(keyed.size(), plain.size() + 1 + RetryKeySize);

    // Framed in one go, byte for byte the message behind its length.
    for (const Request& r : {open, apply, keyedApply, call})
        QCOMPARE(frameRequest(r).toHex(), frame(encodeRequest(r)).toHex());
}

static ChangedCell carriedCell(int field, const Value& v) {
    return ChangedCell{field, v, Value(), false};
}

static ChangedCell changedCell(int field, const Value& now, const Value& was) {
    return ChangedCell{field, now, was, true};
}

// Would catch a sparse update whose cells come back other than sent (a kind, a Null, a text or blob, the sign
// of a zero), or which costs the bytes of its whole row.
void tst_Protocol::sparseUpdatesRoundTrip() {
    Request apply = request(7, RequestOp::Apply, QStringLiteral("svc"), QStringLiteral("dsLines"));
    const Row wide = allKinds();
    for (int i = 0; i < wide.size(); ++i)
        apply.packet.fields.append({QStringLiteral("f%1").arg(i), FieldType::String, 0, 0});
    RowChange c;
    c.kind = RowChange::Kind::Modify;
    c.cells = {carriedCell(0, Value()),
               changedCell(3, Value(), Value(true)),
               changedCell(7, Value(-0.0), Value(0.1)),
               carriedCell(8, Value(Currency{5})),
               changedCell(10, Value(QStringLiteral("Новый «текст»")), Value()),
               changedCell(12, Value(QByteArray("\0\xff", 2)), Value(QByteArray()))};
    RowChange keyOnly;
    keyOnly.kind = RowChange::Kind::Modify;
    keyOnly.cells = {carriedCell(4, Value(qint64(5)))};
    apply.packet.changes = {c, keyOnly};
    QVERIFY(c.sparse());
    const Request got = decodeRequest(encodeRequest(apply));
    QCOMPARE(got, apply);
    QVERIFY(std::signbit(got.packet.changes[0].cellAt(7)->now.asFloat()));
    QCOMPARE(*got.packet.changes[0].sentValue(3, true), Value(true));
    QCOMPARE(*got.packet.changes[0].sentValue(8, true), Value(Currency{5}));
    QVERIFY(!got.packet.changes[0].sentValue(9, false));
    QVERIFY(got.packet.changes[0].changedAt(10));
    QVERIFY(!got.packet.changes[0].changedAt(8));

    // A row changed in one cell takes a few bytes beside its whole form.
    Request whole = apply;
    RowChange old;
    old.kind = RowChange::Kind::Modify;
    old.oldValues = wide;
    old.newValues = wide;
    old.newValues[7] = Value(2.5);
    old.changed = QVector<bool>(wide.size(), false);
    old.changed[7] = true;
    whole.packet.changes = {old};
    Request one = apply;
    RowChange sparse;
    sparse.cells = {changedCell(7, Value(2.5), wide[7])};
    one.packet.changes = {sparse};
    QVERIFY(encodeRequest(one).size() + 40 < encodeRequest(whole).size());
}

void tst_Protocol::earlierKeyGoesIntoASparseUpdate_data() {
    QTest::addColumn<QVector<ChangedCell>>("cells");
    QTest::addColumn<QVector<ChangedCell>>("expected");
    const Value key(qint64(42));
    QTest::newRow("carried parent takes the key, checked as read")
        << QVector<ChangedCell>{carriedCell(0, Value(3)), carriedCell(1, Value(-1))}
        << QVector<ChangedCell>{carriedCell(0, Value(3)), changedCell(1, key, Value(-1))};
    QTest::newRow("carried parent holding the key already stays unchanged")
        << QVector<ChangedCell>{carriedCell(0, Value(3)), carriedCell(1, key)}
        << QVector<ChangedCell>{carriedCell(0, Value(3)), carriedCell(1, key)};
    QTest::newRow("changed parent keeps its value as read")
        << QVector<ChangedCell>{carriedCell(0, Value(3)), changedCell(1, Value(7), Value(-1))}
        << QVector<ChangedCell>{carriedCell(0, Value(3)), changedCell(1, key, Value(-1))};
    QTest::newRow("parent not carried goes in its place, nothing to check")
        << QVector<ChangedCell>{carriedCell(0, Value(3)), changedCell(2, Value("b"), Value("a"))}
        << QVector<ChangedCell>{carriedCell(0, Value(3)), changedCell(1, key, Value::unassigned()),
                                changedCell(2, Value("b"), Value("a"))};
}

// Would catch a batch's earlier key lost from, or put out of field order into, a row sent sparse.
void tst_Protocol::earlierKeyGoesIntoASparseUpdate() {
    QFETCH(QVector<ChangedCell>, cells);
    QFETCH(QVector<ChangedCell>, expected);
    ChangePacket p;
    p.fields = {{"id", FieldType::Integer, 0, FieldKey},
                {"id_Doc", FieldType::Integer, 0, FieldParent},
                {"v", FieldType::String}};
    RowChange c;
    c.kind = RowChange::Kind::Modify;
    c.cells.append(cells.constData(), cells.size());
    p.changes = {c};
    setEarlierKey(p, EarlierKey{42, 1, {}});
    const ChangedCells& got = p.changes[0].cells;
    QCOMPARE(QVector<ChangedCell>(got.begin(), got.end()), expected);
}

void tst_Protocol::repliesRoundTrip() {
    Reply f;
    f.id = 3;
    f.kind = Reply::Kind::Fields;
    f.fields = {{QStringLiteral("Sum"), FieldType::Currency, 0, FieldReadOnly | FieldRequired}};
    QCOMPARE(decodeReply(encodeReply(f)), f);

    Reply rows;
    rows.id = 3;
    rows.kind = Reply::Kind::Rows;
    rows.rows = {allKinds(), {}, {Value(1)}};
    QCOMPARE(decodeReply(encodeReply(rows)), rows);

    Reply done;
    done.id = 3;
    done.kind = Reply::Kind::Done;
    done.result = Value(1);
    done.args = {Value(QStringLiteral("out")), Value()};
    done.params = {{QStringLiteral("@RETURN_VALUE"), Value(0)}};
    done.apply.errors = {{1, QStringLiteral("Запись изменена другим пользователем")}};
    done.apply.applied = {{Value(10)}, {}};
    QCOMPARE(decodeReply(encodeReply(done)), done);

    Reply err;
    err.id = 4;
    err.kind = Reply::Kind::Error;
    err.errorClass = QStringLiteral("EServerError");
    err.errorMessage = QStringLiteral("Метод \"Y\" не найден");
    QCOMPARE(decodeReply(encodeReply(err)), err);

    // Framed in one go, byte for byte the message behind its length; rows past the writer's first room.
    Reply many = rows;
    for (int i = 0; i < 2000; ++i)
        many.rows.append({Value(i), Value(QStringLiteral("строка %1").arg(i))});
    for (const Reply& r : {f, rows, many, done, err})
        QCOMPARE(frameReply(r).toHex(), frame(encodeReply(r)).toHex());
}

// CBOR items built by hand so the reader sees what a broken or hostile peer would send.
using Item = std::function<void(QCborStreamWriter&)>;

static QByteArray cbor(const Item& fill) {
    QByteArray out;
    QCborStreamWriter w(&out);
    fill(w);
    return out;
}

static Item num(qint64 v) {
    return [v](QCborStreamWriter& w) { w.append(v); };
}

static Item text(const char* latin1) {
    return [latin1](QCborStreamWriter& w) { w.append(QLatin1String(latin1)); };
}

static Item bytes(const QByteArray& b) {
    return [b](QCborStreamWriter& w) { w.appendByteString(b.constData(), b.size()); };
}

static Item tagged(quint64 tag, const Item& item) {
    return [tag, item](QCborStreamWriter& w) {
        w.append(QCborTag(tag));
        item(w);
    };
}

// An array of as many elements as it is given.
static Item array(const QList<Item>& items) {
    return [items](QCborStreamWriter& w) {
        w.startArray(items.size());
        for (const Item& item : items)
            item(w);
        w.endArray();
    };
}

// The items of a well-formed call: op 3, id 1, object "o", method "n", no arguments.
static QList<Item> call() {
    return {num(3), num(1), text("o"), text("n"), array({})};
}

static QByteArray rowsReply(const RowTable& rows) {
    Reply r;
    r.id = 5;
    r.kind = Reply::Kind::Rows;
    r.rows = rows;
    return encodeReply(r);
}

// A row stored as sent, arguments and parameters as they went travel back as marks, and the client's
// answer is whole again; what the server changed, even a kind or a zero's sign, travels in full.
void tst_Protocol::answersLeaveOutWhatTheClientSent() {
    Request apply;
    apply.id = 8;
    apply.op = RequestOp::Apply;
    apply.params = {{QStringLiteral("@id_Doc"), Value(5)}};
    const auto change = [](RowChange::Kind kind, const Row& now) {
        RowChange c;
        c.kind = kind;
        c.newValues = now;
        return c;
    };
    const Row text{Value(1), Value(QStringLiteral("Строка длиной в несколько слов")), Value(2.5)};
    apply.packet.changes = {
        change(RowChange::Kind::Insert, {Value(), text[1], text[2]}), change(RowChange::Kind::Modify, text),
        change(RowChange::Kind::Delete, {}),
        change(RowChange::Kind::Modify, {Value(2), Value(QStringLiteral("б")), Value(0.0)}),
        change(RowChange::Kind::Modify, {Value(3), Value(QStringLiteral("в")), Value(3)})};
    for (int i = 0; i < 12; ++i)
        apply.packet.changes.append(change(RowChange::Kind::Modify, text));
    Reply done;
    done.id = 8;
    done.kind = Reply::Kind::Done;
    done.params = apply.params;
    for (const RowChange& c : apply.packet.changes)
        done.apply.applied.append(c.newValues);
    done.apply.applied[0][0] = Value(77);   // the server's key
    done.apply.applied[3][2] = Value(-0.0); // another zero
    done.apply.applied[4][2] = Value(3.0);  // stored as declared
    const Reply whole = done;

    Reply marked = done;
    markEchoes(marked, apply);
    QVERIFY(marked.params.isEmpty());
    QCOMPARE(marked.apply.applied[1], Row());
    QCOMPARE(marked.apply.applied[0], Row{Value(77)});
    QCOMPARE(marked.apply.applied[3], Row{Value(-0.0)});
    QCOMPARE(marked.apply.applied[4], Row{Value(3.0)});
    QVERIFY(encodeReply(marked).size() * 4 < encodeReply(whole).size());
    Reply back = decodeReply(encodeReply(marked));
    restoreEchoes(back, apply);
    QCOMPARE(back, whole);
    QVERIFY(std::signbit(back.apply.applied[3][2].asFloat()));

    Request call;
    call.id = 9;
    call.op = RequestOp::Call;
    call.args = {Value(1), Value(QStringLiteral("вход"))};
    for (const bool changed : {false, true}) {
        Reply r;
        r.id = 9;
        r.kind = Reply::Kind::Done;
        r.result = Value(true);
        r.args = call.args;
        if (changed)
            r.args[1] = Value(QStringLiteral("выход"));
        Reply sent = r;
        markEchoes(sent, call);
        QCOMPARE(sent.args.isEmpty(), !changed);
        Reply got = decodeReply(encodeReply(sent));
        restoreEchoes(got, call);
        QCOMPARE(got, r);
    }

    // A batch's items each against their own request.
    Request batch;
    batch.id = 10;
    batch.op = RequestOp::Batch;
    batch.batch = {call, apply};
    Reply answers;
    answers.id = 10;
    answers.kind = Reply::Kind::Batch;
    Reply callDone;
    callDone.id = 9;
    callDone.kind = Reply::Kind::Done;
    callDone.args = call.args;
    answers.items = {callDone, whole};
    Reply sentBatch = answers;
    markEchoes(sentBatch, batch);
    QVERIFY(sentBatch.items[0].args.isEmpty());
    Reply gotBatch = decodeReply(encodeReply(sentBatch));
    restoreEchoes(gotBatch, batch);
    QCOMPARE(gotBatch, answers);
}

// An update leaves home the unchanged cells of its read-only fields (the names a list shows beside its
// ids): the server reads them as unassigned and stores none of them; the key, the fields the user may
// change and any cell that changed still go, and the answer gives the client its own row back whole.
void tst_Protocol::unchangedShownCellsOfAnUpdateStayWithTheClient() {
    Request apply;
    apply.id = 11;
    apply.op = RequestOp::Apply;
    apply.packet.fields = {{QStringLiteral("id"), FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                           {QStringLiteral("id_Parent"), FieldType::Integer, 0, 0},
                           {QStringLiteral("Amount"), FieldType::Float, 0, 0},
                           {QStringLiteral("GoodsName"), FieldType::String, 255, FieldReadOnly},
                           {QStringLiteral("Total"), FieldType::Float, 0, FieldReadOnly}};
    const QString name = QStringLiteral("Плёнка полиэтиленовая с печатью");
    RowChange c;
    c.kind = RowChange::Kind::Modify;
    c.oldValues = {Value(7), Value(3), Value(1.5), Value(name), Value(15.0)};
    c.newValues = {Value(7), Value(3), Value(2.5), Value(name), Value(25.0)};
    c.changed = {false, false, true, false, true};
    apply.packet.changes = {c};
    const QByteArray sent = encodeRequest(apply);
    const Request got = decodeRequest(sent);
    const RowChange& read = got.packet.changes[0];
    QCOMPARE(read.newValues, (Row{Value(7), Value(3), Value(2.5), Value::unassigned(), Value(25.0)}));
    QCOMPARE(read.oldValues, (Row{Value(7), Value(3), Value(1.5), Value::unassigned(), Value(15.0)}));
    QCOMPARE(read.changed, c.changed);
    QVERIFY(!sent.contains(name.toUtf8()));

    // The server answers the row as it read it, its holes and all: the client puts back its own cells.
    Reply done;
    done.id = 11;
    done.kind = Reply::Kind::Done;
    done.apply.applied = {read.newValues};
    markEchoes(done, got);
    Reply back = decodeReply(encodeReply(done));
    restoreEchoes(back, apply);
    QCOMPARE(back.apply.applied, QVector<Row>{c.newValues});

    // Refused by the server as unchangeable, a changed read-only cell goes like any other.
    apply.packet.changes[0].newValues[3] = Value(QStringLiteral("Другое имя"));
    apply.packet.changes[0].changed[3] = true;
    QCOMPARE(decodeRequest(encodeRequest(apply)).packet.changes[0].newValues[3],
             Value(QStringLiteral("Другое имя")));
}

// A mark for a row the client did not send, or beside a row sent all the same, is a broken answer.
void tst_Protocol::echoOfARowNotSentIsRefused() {
    Request apply;
    apply.id = 8;
    apply.op = RequestOp::Apply;
    RowChange c;
    c.newValues = {Value(1)};
    apply.packet.changes = {c};
    for (const char* bits : {"02", "01"}) {
        Reply r;
        r.id = 8;
        r.kind = Reply::Kind::Done;
        r.apply.applied = {bits == QByteArrayView("01") ? Row{Value(1)} : Row(), Row()};
        r.apply.echoed = QByteArray::fromHex(bits);
        Reply got = decodeReply(encodeReply(r));
        QVERIFY_THROWS_EXCEPTION(ProtocolError, restoreEchoes(got, apply));
    }
    // Cells marked as sent must leave exactly the cells that came, of a row that was sent.
    const QVector<std::pair<QVector<QByteArray>, QVector<Row>>> partial{
        {{QByteArray("\x03"), {}}, {Row(), Row()}},          // a bit past the row
        {{QByteArray("\x01", 2), {}}, {Row(), Row()}},       // bits of a wider row
        {{QByteArray("\x00", 1), {}}, {Row(), Row()}},       // a cell missing
        {{QByteArray("\x01"), {}}, {Row{Value(2)}, Row()}},  // a cell too many
        {{{}, QByteArray("\x01")}, {Row{Value(2)}, Row()}}}; // a row not sent
    for (const auto& [bits, rows] : partial) {
        Reply r;
        r.id = 8;
        r.kind = Reply::Kind::Done;
        r.apply.applied = rows;
        r.apply.sentCells = bits;
        Reply got = decodeReply(encodeReply(r));
        QVERIFY_THROWS_EXCEPTION(ProtocolError, restoreEchoes(got, apply));
    }
    Reply fits;
    fits.id = 8;
    fits.kind = Reply::Kind::Done;
    fits.apply.applied = {Row(), Row{Value(3)}};
    fits.apply.sentCells = {QByteArray("\x01"), {}};
    Reply restored = decodeReply(encodeReply(fits));
    restoreEchoes(restored, apply);
    QCOMPARE(restored.apply.applied, (QVector<Row>{{Value(1)}, {Value(3)}}));
    Reply tooLong;
    tooLong.id = 8;
    tooLong.kind = Reply::Kind::Done;
    tooLong.apply.applied = {Row()};
    tooLong.apply.echoed = QByteArray::fromHex("0100");
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeReply(encodeReply(tooLong)));
}

// A new row stored as sent is answered by its key alone, beside rows answered whole or marked; a key for a
// row the packet did not send, for a deletion, or beside a row of its own is a broken answer.
void tst_Protocol::newRowsComeBackAsTheirKeys() {
    Request apply;
    apply.id = 8;
    apply.op = RequestOp::Apply;
    const auto change = [](RowChange::Kind kind, const Row& now) {
        RowChange c;
        c.kind = kind;
        c.newValues = now;
        return c;
    };
    apply.packet.changes = {change(RowChange::Kind::Insert, {Value(), Value(QStringLiteral("гайка"))}),
                            change(RowChange::Kind::Insert, {Value(), Value(QStringLiteral("болт"))}),
                            change(RowChange::Kind::Modify, {Value(4), Value(QStringLiteral("шуруп"))}),
                            change(RowChange::Kind::Delete, {})};
    Reply done;
    done.id = 8;
    done.kind = Reply::Kind::Done;
    done.apply.applied = {Row(), Row{Value(91), Value(QStringLiteral("Болт"))}, Row(), Row()};
    done.apply.keys = {90, 0, 0, 0};
    done.apply.keyField = 0;
    Reply sent = done;
    markEchoes(sent, apply);
    Reply got = decodeReply(encodeReply(sent));
    restoreEchoes(got, apply);
    QCOMPARE(got.apply.keys, done.apply.keys);
    QCOMPARE(got.apply.keyField, 0);
    QCOMPARE(got.apply.storedRow(0, apply.packet.changes[0]),
             (Row{Value(90), Value(QStringLiteral("гайка"))}));
    QCOMPARE(got.apply.storedRow(1, apply.packet.changes[1]),
             (Row{Value(91), Value(QStringLiteral("Болт"))}));

    const QVector<std::pair<QVector<qint64>, QVector<Row>>> broken{
        {{0, 0, 0, 95}, {Row(), Row(), Row(), Row()}},            // a deletion
        {{0, 0, 0, 0, 96}, {Row(), Row(), Row(), Row(), Row()}}}; // a row not sent
    for (const auto& [keys, rows] : broken) {
        Reply r = done;
        r.apply.applied = rows;
        r.apply.keys = keys;
        Reply back = decodeReply(encodeReply(r));
        QVERIFY_THROWS_EXCEPTION(ProtocolError, restoreEchoes(back, apply));
    }
    Reply beside = done;
    beside.apply.keys = {0, 97, 0, 0};
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeReply(encodeReply(beside)));
    Reply fewer = done;
    fewer.apply.keys = {90};
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeReply(encodeReply(fewer)));
}

// Float cells compared to the bit (a zero's sign), the rest as values.
static bool sameCells(const Row& a, const Row& b) {
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].kind() != b[i].kind() || !(a[i] == b[i]))
            return false;
        if (a[i].kind() == Value::Kind::Float &&
            std::bit_cast<quint64>(a[i].asFloat()) != std::bit_cast<quint64>(b[i].asFloat()))
            return false;
    }
    return true;
}

// A packet's new rows sent as a block arrive cell for cell as the values they were made of, after the
// packet's other changes: every kind, a Float to the bit, texts in Cyrillic, an empty text apart from
// Null. Answers to them (a new key alone, a row stored otherwise than sent) come back whole, and an
// earlier item's key goes into every row of the block.
void tst_Protocol::insertBlocksTravelCellForCell() {
    Request apply = request(9, RequestOp::Apply, QStringLiteral("o"), QStringLiteral("dsLines"));
    Row first = allKinds();
    first.append(Value(-0.0));
    Row second = first;
    std::reverse(second.begin(), second.end());
    for (int i = 0; i < first.size(); ++i)
        apply.packet.fields.append({QStringLiteral("c%1").arg(i), FieldType::String, 0, 0});
    RowChange gone;
    gone.kind = RowChange::Kind::Delete;
    gone.oldValues = Row(first.size(), Value(1));
    apply.packet.changes = {gone};
    apply.packet.inserts.setWidth(int(first.size()));
    for (const Row& row : {first, second})
        for (const Value& v : row)
            apply.packet.inserts.append(v);
    QCOMPARE(apply.packet.count(), 3);

    const Request back = decodeRequest(encodeRequest(apply));
    QCOMPARE(back, apply);
    QCOMPARE(back.packet.inserts.rows(), 2);
    QVERIFY(sameCells(back.packet.inserts.row(0), first));
    QVERIFY(sameCells(back.packet.inserts.row(1), second));
    QVERIFY(sameCells(back.packet.newValuesAt(2), second));
    QCOMPARE(back.packet.kindAt(0), RowChange::Kind::Delete);
    QCOMPARE(back.packet.kindAt(1), RowChange::Kind::Insert);
    // A handler of its own sees them as inserts after the other changes.
    ChangePacket expanded = back.packet;
    expanded.expandBlocks();
    QVERIFY(expanded.inserts.isEmpty());
    QCOMPARE(expanded.changes.size(), 3);
    QCOMPARE(expanded.changes[1].kind, RowChange::Kind::Insert);
    QVERIFY(sameCells(expanded.changes[1].newValues, first));
    QVERIFY(sameCells(expanded.changes[2].newValues, second));

    // The first new row answered by its key in cell 4, the second stored with one cell otherwise.
    Reply done;
    done.id = 9;
    done.kind = Reply::Kind::Done;
    Row stored = second;
    stored[4] = Value(QStringLiteral("иначе"));
    done.apply.applied = {Row(), Row(), stored};
    done.apply.keys = {0, 77, 0};
    done.apply.keyField = 4;
    Reply sent = done;
    markEchoes(sent, back);
    QCOMPARE(sent.apply.applied[2].size(), 1); // only the cell stored otherwise goes back
    Reply got = decodeReply(encodeReply(sent));
    restoreEchoes(got, apply);
    QCOMPARE(got.apply.keys, done.apply.keys);
    QVERIFY(sameCells(got.apply.applied[2], stored));
    Row keyed = first;
    keyed[4] = Value(77);
    QVERIFY(sameCells(got.apply.storedRow(1, expanded.changes[1]), keyed));
    // A key for a row past the block is refused.
    Reply past = done;
    past.apply.applied.append(Row());
    past.apply.keys = {0, 0, 0, 5};
    Reply pastBack = decodeReply(encodeReply(past));
    QVERIFY_THROWS_EXCEPTION(ProtocolError, restoreEchoes(pastBack, apply));

    // The parent's key an earlier item answered: into every new row, the deletion left alone.
    Request item = back;
    item.keyFrom = 0;
    item.keyField = QStringLiteral("c2");
    Reply parent;
    parent.kind = Reply::Kind::Done;
    parent.result = Value(31);
    const EarlierKey key = earlierKey(item, 1, {parent});
    QCOMPARE(key.column, 2);
    setEarlierKey(item.packet, key);
    for (qsizetype r = 0; r < 2; ++r)
        QCOMPARE(item.packet.inserts.value(r, 2), Value(31));
    QCOMPARE(item.packet.inserts.value(1, 3), second[3]);
    QCOMPARE(item.packet.changes[0].oldValues[2], Value(1));
}

// A block that is not rows of the packet's width of well-formed values stops the request with a
// message saying what is wrong, before anything of it is read into the packet.
void tst_Protocol::malformedInsertBlocksAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const auto packet = [](const QList<Item>& block) {
        const Item fields =
            array({array({text("a"), num(1), num(0), num(0)}), array({text("b"), num(6), num(0), num(0)})});
        return cbor(array(
            {num(2), num(1), text("o"), text("n"), array({}), array({fields, array({}), array(block)})}));
    };
    const Item badText = [](QCborStreamWriter& w) { w.appendTextString("\xc3\x28", 2); };
    QTest::newRow("a row narrower than the fields")
        << packet({array({num(1), text("x")}), array({num(2)})}) << "строка не по полям пакета";
    QTest::newRow("a row wider than the fields")
        << packet({array({num(1), text("x"), text("y")})}) << "строка не по полям пакета";
    QTest::newRow("no rows") << packet({}) << "пустой блок новых строк";
    const Item noRows = [](QCborStreamWriter& w) {
        w.startArray();
        w.endArray();
    };
    const Item fields =
        array({array({text("a"), num(1), num(0), num(0)}), array({text("b"), num(6), num(0), num(0)})});
    QTest::newRow("no rows, their count not given")
        << cbor(array({num(2), num(1), text("o"), text("n"), array({}), array({fields, array({}), noRows})}))
        << "пустой блок новых строк";
    QTest::newRow("a text not UTF-8") << packet({array({num(1), badText})}) << "испорченная строка";
    QTest::newRow("a row that is no array") << packet({num(1)}) << "ожидался массив (новая строка)";
    QTest::newRow("a map as a cell") << packet({array({num(1),
                                                       [](QCborStreamWriter& w) {
                                                           w.startMap(0);
                                                           w.endMap();
                                                       }})})
                                     << "недопустимый тип значения";
    QTest::newRow("an unknown tag") << packet({array({num(1), tagged(99999, num(1))})})
                                    << "неизвестный тег 99999";
    QTest::newRow("a text longer than the message")
        << packet({array({num(1), text("x")})}).chopped(1) << "обрыв данных";
    const Item noFields = array(
        {num(2), num(1), text("o"), text("n"), array({}), array({array({}), array({}), array({array({})})})});
    QTest::newRow("a block without fields") << cbor(noFields) << "новые строки без полей";
}

void tst_Protocol::malformedInsertBlocksAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        decodeRequest(bytes);
        QFAIL("the block was read");
    } catch (const ProtocolError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Нарушен протокол обмена с сервером: ")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// A packet's updated rows sent as a block arrive as the sparse updates they were made of, cell for cell,
// between the packet's other changes and its new rows; an answer to one (cells stored otherwise) comes
// back as it would to a change, and an earlier item's key makes the block's rows changes carrying it.
void tst_Protocol::updateBlocksTravelCellForCell() {
    Request apply = request(9, RequestOp::Apply, QStringLiteral("o"), QStringLiteral("dsLines"));
    for (int i = 0; i < 14; ++i)
        apply.packet.fields.append({QStringLiteral("c%1").arg(i), FieldType::String, 0, 0});
    const Row kinds = allKinds();
    QVector<RowChange> updated;
    for (int r = 0; r < 3; ++r) {
        RowChange& c = updated.emplace_back();
        c.kind = RowChange::Kind::Modify;
        c.cells = {carriedCell(0, Value(qint64(100 + r))), carriedCell(2, Value(qint64(7))),
                   changedCell(5, kinds[(r + 2) % kinds.size()], kinds[(r + 5) % kinds.size()]),
                   changedCell(11, r == 1 ? Value(-0.0) : Value(QStringLiteral("Ткань «Б»")),
                               Value(QByteArray("\0\xff", 2)))};
    }
    RowChange gone;
    gone.kind = RowChange::Kind::Delete;
    gone.oldValues = Row(14, Value(1));
    apply.packet.changes = {gone};
    for (const RowChange& c : updated) {
        QVERIFY(apply.packet.updates.fits(c));
        apply.packet.updates.append(c);
    }
    apply.packet.inserts.setWidth(14);
    for (int i = 0; i < 14; ++i)
        apply.packet.inserts.append(Value(qint64(i)));
    QCOMPARE(apply.packet.count(), 5);
    // A row carrying other cells does not fit the block.
    RowChange other = updated[0];
    other.cells[2].changed = false;
    QVERIFY(!apply.packet.updates.fits(other));

    const Request back = decodeRequest(encodeRequest(apply));
    QCOMPARE(back, apply);
    QCOMPARE(back.packet.kindAt(0), RowChange::Kind::Delete);
    QCOMPARE(back.packet.kindAt(3), RowChange::Kind::Modify);
    QVERIFY(back.packet.sparseAt(2));
    QCOMPARE(back.packet.kindAt(4), RowChange::Kind::Insert);
    QVERIFY(back.packet.newValuesAt(2).isEmpty());
    QCOMPARE(back.packet.newValuesAt(4).value(13), Value(qint64(13)));
    ChangePacket expanded = back.packet;
    expanded.expandBlocks();
    QCOMPARE(expanded.changes.size(), 5);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(expanded.changes[1 + r], updated[r]);
    QVERIFY(std::signbit(expanded.changes[2].cellAt(11)->now.asFloat()));
    QCOMPARE(expanded.changes[4].kind, RowChange::Kind::Insert);
    // Updated rows without new ones.
    Request only = apply;
    only.packet.inserts = InsertBlock();
    QCOMPARE(decodeRequest(encodeRequest(only)), only);

    // The second updated row stored with its cell 5 otherwise than sent: only that cell comes back.
    Reply done;
    done.id = 9;
    done.kind = Reply::Kind::Done;
    Row stored(14, Value::unassigned());
    stored[5] = Value(QStringLiteral("иначе"));
    done.apply.applied = {Row(), Row(), stored, Row(), Row()};
    Reply sent = done;
    markEchoes(sent, back);
    Reply got = decodeReply(encodeReply(sent));
    restoreEchoes(got, apply);
    QCOMPARE(got.apply.applied, done.apply.applied);

    // The parent's key an earlier item answered goes into every updated row, now a change of its own.
    Request item = back;
    item.keyFrom = 0;
    item.keyField = QStringLiteral("c2");
    Reply parent;
    parent.kind = Reply::Kind::Done;
    parent.result = Value(31);
    setEarlierKey(item.packet, earlierKey(item, 1, {parent}));
    QVERIFY(item.packet.updates.isEmpty());
    QCOMPARE(item.packet.changes.size(), 4);
    for (int r = 1; r < 4; ++r)
        QCOMPARE(item.packet.changes[r].cellAt(2)->now, Value(31));
    QCOMPARE(item.packet.inserts.value(0, 2), Value(31));
}

// A block of updated rows that is not of its cells' width, names no cell or one outside the packet, is
// empty, holds a broken text or a cell as read that is not there stops the request.
void tst_Protocol::malformedUpdateBlocksAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const auto packet = [](const QList<Item>& shape, const QList<Item>& rows) {
        const Item fields =
            array({array({text("a"), num(1), num(0), num(0)}), array({text("b"), num(6), num(0), num(0)})});
        const Item none = [](QCborStreamWriter& w) { w.append(nullptr); };
        return cbor(array({num(2), num(1), text("o"), text("n"), array({}),
                           array({fields, array({}), none, array({array(shape), array(rows)})})}));
    };
    const Item undefined = [](QCborStreamWriter& w) { w.append(QCborSimpleType::Undefined); };
    const Item badText = [](QCborStreamWriter& w) { w.appendTextString("\xc3\x28", 2); };
    // The key carried, the text changed: rows of three cells.
    const QList<Item> shape{num(0), num(3)};
    QTest::newRow("a row narrower than its cells")
        << packet(shape, {array({num(1), text("x")})}) << "строка не по полям пакета";
    QTest::newRow("a row wider than its cells")
        << packet(shape, {array({num(1), text("x"), text("y"), text("z")})}) << "строка не по полям пакета";
    QTest::newRow("no rows") << packet(shape, {}) << "пустой блок новых строк";
    QTest::newRow("no cells") << packet({}, {array({})}) << "изменение без ячеек";
    QTest::newRow("a field outside the packet")
        << packet({num(0), num(5)}, {array({num(1), text("x"), text("y")})})
        << "недопустимая ячейка изменения";
    QTest::newRow("cells out of order") << packet({num(3), num(0)}, {array({text("x"), text("y"), num(1)})})
                                        << "недопустимая ячейка изменения";
    QTest::newRow("a text not UTF-8")
        << packet(shape, {array({num(1), badText, text("y")})}) << "испорченная строка";
    QTest::newRow("a cell as read missing")
        << packet(shape, {array({num(1), text("x"), undefined})}) << "недопустимое прежнее значение";
    const Item fields = array({array({text("a"), num(1), num(0), num(0)})});
    const Item none = [](QCborStreamWriter& w) { w.append(nullptr); };
    QTest::newRow("null without a block after it")
        << cbor(array({num(2), num(1), text("o"), text("n"), array({}), array({fields, array({}), none})}))
        << "пакет без блока изменённых строк";
    // No rows in an array of unknown length are no rows either: not a block of none that passes for none.
    const Item twoFields =
        array({array({text("a"), num(1), num(0), num(0)}), array({text("b"), num(6), num(0), num(0)})});
    const Item noRows = [](QCborStreamWriter& w) {
        w.startArray();
        w.endArray();
    };
    QTest::newRow("no rows, their count not given")
        << cbor(array({num(2), num(1), text("o"), text("n"), array({}),
                       array({twoFields, array({}), none, array({array(shape), noRows})})}))
        << "пустой блок";
}

void tst_Protocol::malformedUpdateBlocksAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        decodeRequest(bytes);
        QFAIL("the block was read");
    } catch (const ProtocolError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// The reader shares a text its cell held in the row before: texts equal but for a byte, of another
// length, or in another cell are each read as sent, and a broken text after a good one is refused.
void tst_Protocol::textsRepeatedInACellDecodeAsSent() {
    Request apply = request(4, RequestOp::Apply, QStringLiteral("o"), QStringLiteral("dsLines"));
    apply.packet.fields = {{QStringLiteral("Name"), FieldType::String, 50, 0},
                           {QStringLiteral("Unit"), FieldType::String, 50, 0}};
    const QStringList names{"Жx", "Жx", "Жy", "шт", "Жx", ""};
    const QStringList units{"шт", "шт", "шт (796)", "шт", "шТ", "шт"};
    for (int i = 0; i < names.size(); ++i) {
        RowChange c;
        c.kind = RowChange::Kind::Insert;
        c.newValues = {Value(names[i]), Value(units[i])};
        apply.packet.changes.append(c);
    }
    const QByteArray sent = encodeRequest(apply);
    QCOMPARE(decodeRequest(sent), apply);
    QByteArray broken = sent;
    const QByteArray good = QStringLiteral("Жy").toUtf8();
    QCOMPARE(broken.count(good), 1);
    broken.replace(good, QByteArray("\xD0\x96\x96"));
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeRequest(broken));
}

void tst_Protocol::chunksDecodeIntoOneTable() {
    // Chunks of one answer: a column Null throughout the first, a Float column that once carries an
    // Integer, repeated and distinct texts, a row of another length.
    const QVector<RowTable> chunks{
        RowTable{{Value(1), Value(), Value(0.5), Value("Иванов")},
                 {Value(2), Value(), Value(), Value("Петров")}},
        RowTable{{Value(3), Value(Currency{1}), Value(qint64(7)), Value("Иванов")},
                 {Value(4), Value(QByteArray("b")), Value(2.5), Value(QString())}},
        RowTable{{Value(5)}, {Value(6), Value::unassigned(), Value(-0.0), Value("Сидоров")}}};
    RowTable all;
    QVector<Row> expected;
    for (const RowTable& c : chunks) {
        const Reply r = decodeReply(rowsReply(c), all);
        QCOMPARE(r.kind, Reply::Kind::Rows);
        QVERIFY(r.rows.isEmpty());
        expected += c.toRows();
    }
    QCOMPARE(all.toRows(), expected);
    QCOMPARE(all.column(0).kind(), TableColumn::Kind::Integer);
}

// A frame's payload as the reader takes it off the stream.
static QByteArray payloadOf(const QByteArray& frameBytes) {
    FrameReader reader;
    reader.feed(frameBytes);
    QByteArray payload;
    if (!reader.next(&payload) || reader.pending() != 0)
        return {};
    return payload;
}

void tst_Protocol::rowsWrittenCellByCellDecodeAsRows() {
    RowsFrame out(42);
    const QByteArray name = QStringLiteral("Товар «1»").toUtf8();
    out.beginRow(5);
    out.integer(std::numeric_limits<qint64>::min());
    out.real(-0.25);
    QVERIFY(out.utf8(name.constData(), name.size()));
    out.boolean(true);
    out.null();
    out.endRow();
    out.beginRow(2);
    out.value(Value(Currency{-15}));
    out.value(Value(DateTime::fromDate(2026, 12, 14)));
    out.endRow();
    QCOMPARE(out.rows(), 2);
    const QByteArray first = out.take();
    QCOMPARE(out.rows(), 0);
    out.beginRow(1);
    out.utf8("", 0);
    out.endRow();
    const QByteArray second = out.take();

    RowTable all;
    const Reply r = decodeReply(payloadOf(first), all);
    QCOMPARE(r.kind, Reply::Kind::Rows);
    QCOMPARE(r.id, quint64(42));
    decodeReply(payloadOf(second), all);
    const QVector<Row> expected{{Value(std::numeric_limits<qint64>::min()), Value(-0.25),
                                 Value(QStringLiteral("Товар «1»")), Value(true), Value()},
                                {Value(Currency{-15}), Value(DateTime::fromDate(2026, 12, 14))},
                                {Value(QString())}};
    QCOMPARE(all.toRows(), expected);
}

// The cells as QCborStreamWriter writes them, the writer the wire was first written with.
static void writeStandard(QCborStreamWriter& w, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
        w.append(QCborSimpleType::Undefined);
        break;
    case Value::Kind::Null:
        w.append(nullptr);
        break;
    case Value::Kind::Boolean:
        w.append(v.asBool());
        break;
    case Value::Kind::Integer:
        w.append(v.asInt());
        break;
    case Value::Kind::Float:
        w.append(v.asFloat());
        break;
    case Value::Kind::Currency:
        w.append(QCborTag(40001));
        w.append(v.asCurrency().units);
        break;
    case Value::Kind::DateTime:
        w.append(QCborTag(40002));
        w.append(v.asDateTime().ms);
        break;
    case Value::Kind::String: {
        const QByteArray utf8 = v.asString().toUtf8();
        w.appendTextString(utf8.constData(), utf8.size());
        break;
    }
    case Value::Kind::Bytes:
        w.appendByteString(v.asBytes().constData(), v.asBytes().size());
        break;
    }
}

void tst_Protocol::rowsGoOutAsTheStandardWriterWritesThem_data() {
    // Every length of head (the argument in the byte, then in 1, 2, 4 and 8 more) on each side of its edge.
    QTest::addColumn<Row>("row");
    Row integers;
    for (qint64 edge : {qint64(23), qint64(255), qint64(65535), qint64(4294967295LL)})
        integers << Value(edge) << Value(edge + 1) << Value(-edge - 1) << Value(-edge - 2);
    integers << Value(qint64(0)) << Value(std::numeric_limits<qint64>::max())
             << Value(std::numeric_limits<qint64>::min());
    QTest::newRow("integers") << integers;
    QTest::newRow("reals") << Row{Value(0.0),
                                  Value(-0.0),
                                  Value(1.5),
                                  Value(0.1),
                                  Value(1e300),
                                  Value(std::numeric_limits<double>::infinity()),
                                  Value(std::numeric_limits<double>::quiet_NaN())};
    Row texts;
    for (int n : {0, 23, 24, 255, 256, 65536})
        texts << Value(QString(n, QLatin1Char('a'))) << Value(QString(n / 2, QChar(0x416)));
    texts << Value(QStringLiteral("Ёж \U0001F600 ok")) << Value(QString(QChar(0xD800)) + QChar(0x41))
          << Value(QString(QChar(0xDC00))) << Value(QString(QChar(0xFFFF)));
    QTest::newRow("texts") << texts;
    QTest::newRow("other kinds") << Row{Value(),
                                        Value::unassigned(),
                                        Value(true),
                                        Value(false),
                                        Value(Currency{-12345678}),
                                        Value(DateTime{1765670400000LL}),
                                        Value(QByteArray()),
                                        Value(QByteArray(300, '\1'))};
}

void tst_Protocol::rowsGoOutAsTheStandardWriterWritesThem() {
    QFETCH(Row, row);
    // Reply 300's table as Qt's writer writes it: the row `copies` times, in a rows array of known length
    // or of unknown length (a break at its end).
    const auto standard = [&row](bool knownLength, int copies) {
        QByteArray bytes;
        QCborStreamWriter w(&bytes);
        w.startArray(3);
        w.append(qint64(11));
        w.append(qint64(300));
        if (knownLength)
            w.startArray(copies);
        else
            w.startArray();
        for (int copy = 0; copy < copies; ++copy) {
            w.startArray(row.size());
            for (const Value& v : row)
                writeStandard(w, v);
            w.endArray();
        }
        w.endArray();
        w.endArray();
        return bytes;
    };
    // A reply's table.
    Reply reply;
    reply.id = 300;
    reply.kind = Reply::Kind::Rows;
    reply.rows = {row};
    QCOMPARE(encodeReply(reply).toHex(), standard(true, 1).toHex());

    // Cell by cell from a cursor, in its frame.
    const QByteArray expected = standard(false, 2);
    RowsFrame out(300);
    for (int copy = 0; copy < 2; ++copy) {
        out.beginRow(row.size());
        for (const Value& v : row) {
            if (v.kind() == Value::Kind::Integer)
                out.integer(v.asInt());
            else if (v.kind() == Value::Kind::Float)
                out.real(v.asFloat());
            else if (v.kind() == Value::Kind::Boolean)
                out.boolean(v.asBool());
            else if (v.kind() == Value::Kind::Null)
                out.null();
            else if (v.kind() == Value::Kind::String) {
                const QByteArray utf8 = v.asString().toUtf8();
                QVERIFY(out.utf8(utf8.constData(), utf8.size()));
            } else
                out.value(v);
        }
        out.endRow();
    }
    QCOMPARE(out.size(), expected.size() - 1); // all but the closing break
    QCOMPARE(out.take().toHex(), frame(expected).toHex());
}

// A Rows reply of id 5 around the given CBOR of its rows array.
static QByteArray rowsPayload(const QByteArray& rowsArray) {
    return QByteArray::fromHex("830b05") + rowsArray;
}

void tst_Protocol::rowsInEveryEncodingDecodeAlike_data() {
    // Legal CBOR a sender may write besides the usual forms: each must give the same table.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QVector<Row>>("expected");
    const QVector<Row> one{{Value(1), Value(QStringLiteral("ab"))}};
    QTest::newRow("definite") << rowsPayload(QByteArray::fromHex("818201626162")) << one;
    QTest::newRow("indefinite rows") << rowsPayload(QByteArray::fromHex("9f8201626162ff")) << one;
    QTest::newRow("indefinite row") << rowsPayload(QByteArray::fromHex("819f01626162ff")) << one;
    QTest::newRow("long integer form")
        << rowsPayload(QByteArray::fromHex("81821b0000000000000001626162")) << one;
    QTest::newRow("chunked text") << rowsPayload(QByteArray::fromHex("8182017f61616162ff")) << one;
    QTest::newRow("half, single, double")
        << rowsPayload(QByteArray::fromHex("8183f93e00fa3fc00000fb3ff8000000000000"))
        << QVector<Row>{{Value(1.5), Value(1.5), Value(1.5)}};
    QTest::newRow("tags, bytes, simple")
        << rowsPayload(QByteArray::fromHex("8186d99c4121d99c42190100420102f5f6f7"))
        << QVector<Row>{{Value(Currency{-2}), Value(DateTime{256}), Value(QByteArray("\x01\x02", 2)),
                         Value(true), Value(), Value::unassigned()}};
    QTest::newRow("most negative") << rowsPayload(QByteArray::fromHex("81813b7fffffffffffffff"))
                                   << QVector<Row>{{Value(std::numeric_limits<qint64>::min())}};
}

void tst_Protocol::rowsInEveryEncodingDecodeAlike() {
    QFETCH(QByteArray, payload);
    QFETCH(QVector<Row>, expected);
    RowTable rows;
    const Reply r = decodeReply(payload, rows);
    QCOMPARE(r.kind, Reply::Kind::Rows);
    QCOMPARE(r.id, quint64(5));
    QCOMPARE(rows.toRows(), expected);
}

void tst_Protocol::argumentsInEveryEncodingDecodeAlike_data() {
    // A call's arguments in legal CBOR a peer may write besides the usual forms.
    QTest::addColumn<QByteArray>("args");
    QTest::addColumn<QVector<Value>>("expected");
    const QVector<Value> textAndNumber{Value(QStringLiteral("ая")), Value(7)};
    QTest::newRow("definite") << QByteArray::fromHex("8264d0b0d18f07") << textAndNumber;
    QTest::newRow("indefinite arguments") << QByteArray::fromHex("9f64d0b0d18f07ff") << textAndNumber;
    QTest::newRow("text in chunks") << QByteArray::fromHex("827f62d0b062d18fff07") << textAndNumber;
    QTest::newRow("empty chunked text") << QByteArray::fromHex("817fff") << QVector<Value>{Value(QString())};
    QTest::newRow("bytes in chunks") << QByteArray::fromHex("815f41014102ff")
                                     << QVector<Value>{Value(QByteArray("\x01\x02", 2))};
    QTest::newRow("long forms") << QByteArray::fromHex("827804d0b0d18f1b0000000000000007") << textAndNumber;
    QTest::newRow("half floats") << QByteArray::fromHex("85f93e00f9c000f90001f97c00f98000")
                                 << QVector<Value>{Value(1.5), Value(-2.0), Value(std::ldexp(1.0, -24)),
                                                   Value(std::numeric_limits<double>::infinity()),
                                                   Value(-0.0)};
    QTest::newRow("tags and simple values") << QByteArray::fromHex("85d99c4121d99c42190100f4f6f7")
                                            << QVector<Value>{Value(Currency{-2}), Value(DateTime{256}),
                                                              Value(false), Value(), Value::unassigned()};
}

// The server reads a request whatever legal form its peer chose, and the forms give the same values.
void tst_Protocol::argumentsInEveryEncodingDecodeAlike() {
    QFETCH(QByteArray, args);
    QFETCH(QVector<Value>, expected);
    const QByteArray head = QByteArray::fromHex("850305616f616e");
    for (const bool budgeted : {false, true}) {
        DecodeBudget budget;
        const Request r = budgeted ? decodeRequest(head + args, budget) : decodeRequest(head + args);
        QCOMPARE(r.op, RequestOp::Call);
        QCOMPARE(r.id, quint64(5));
        QCOMPARE(r.name, QStringLiteral("n"));
        QCOMPARE(r.args.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(Value::sameValue(r.args[i], expected[i]) &&
                         (expected[i].kind() != Value::Kind::Float ||
                          std::signbit(r.args[i].asFloat()) == std::signbit(expected[i].asFloat())),
                     qPrintable(QStringLiteral("argument %1").arg(i)));
    }
}

void tst_Protocol::onlyWellFormedUtf8GoesOutAsText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("ascii") << QByteArray("abc") << true;
    QTest::newRow("cyrillic") << QStringLiteral("Склад").toUtf8() << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("lone continuation") << QByteArray("a\x80") << false;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("cut short") << QByteArray("\xD0") << false;
    QTest::newRow("latin-1") << QByteArray("caf\xE9") << false;
    QTest::newRow("ascii past a word") << QByteArray("abcdefghijklmnopq") << true;
    QTest::newRow("bad byte after a word") << QByteArray("abcdefgh\xFF") << false;
    QTest::newRow("least of three bytes") << QByteArray("\xE0\xA0\x80") << true;
    QTest::newRow("last before the surrogates") << QByteArray("\xED\x9F\xBF") << true;
    QTest::newRow("noncharacter") << QByteArray("\xEF\xBF\xBF") << true;
    QTest::newRow("highest of four bytes") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("overlong two") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong four") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("lead past F4") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("three cut short") << QByteArray("ab\xE2\x82") << false;
    QTest::newRow("four cut short") << QByteArray("\xF0\x9F\x98") << false;
    QTest::newRow("ascii in place of a continuation") << QByteArray("\xE2\x28\xA1") << false;
}

void tst_Protocol::onlyWellFormedUtf8GoesOutAsText() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    RowsFrame out(1);
    out.beginRow(1);
    QCOMPARE(out.utf8(bytes.constData(), bytes.size()), taken);
    if (!taken)
        out.value(Value(QString::fromUtf8(bytes)));
    out.endRow();
    RowTable rows;
    decodeReply(payloadOf(out.take()), rows);
    QCOMPARE(rows.toRows(), QVector<Row>{{Value(QString::fromUtf8(bytes))}});
}

void tst_Protocol::everyShortSequenceIsJudgedAsTheDecoder() {
    // Every two bytes, and three after a lead of three or four, at each place in the words of eight the
    // check steps by, after ASCII or a Cyrillic letter and before Cyrillic: judged as QStringDecoder does.
    QVector<QByteArray> before;
    for (int k = 0; k < 10; ++k) {
        before << QByteArray(k, 'a');
        before << QStringLiteral("Ж").toUtf8() + QByteArray(k, 'a');
        before << QByteArray(k, 'a') + QStringLiteral("Ж").toUtf8();
    }
    const QByteArray after = QStringLiteral("Цех 12 Склад").toUtf8();
    QByteArray bytes;
    const auto judgedAlike = [&] {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = decoder(bytes); // the call alone only wraps the bytes
        Q_UNUSED(decoded);
        if (isWellFormedUtf8(bytes.constData(), bytes.size()) == !decoder.hasError())
            return true;
        qWarning("bytes %s judged %s", bytes.toHex(' ').constData(), decoder.hasError() ? "well formed" : "bad");
        return false;
    };
    const QByteArray thirds("\x00\x41\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xD0\xE0\xFF", 13);
    for (const QByteArray& lead : before) {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                bytes = lead + char(a) + char(b) + after;
                QVERIFY(judgedAlike());
                bytes.truncate(lead.size() + 2);
                QVERIFY(judgedAlike());
            }
        for (int a = 0xE0; a <= 0xF4; ++a)
            for (int b = 0; b < 256; ++b)
                for (const char c : thirds) {
                    bytes = lead + char(a) + char(b) + c + after;
                    QVERIFY(judgedAlike());
                    bytes.insert(lead.size() + 3, char(0x80));
                    QVERIFY(judgedAlike());
                }
    }
}

void tst_Protocol::brokenChunkLeavesTheTable_data() {
    QTest::addColumn<QByteArray>("chunk");
    const QByteArray good = rowsReply(RowTable{{Value(7), Value("Касса"), Value(Currency{5})}, {Value(8)}});
    // A rows reply whose second row is the one given.
    const auto rowsOf = [](const Item& row) {
        return cbor(array({num(11), num(5), array({array({num(9), text("ok")}), row})}));
    };
    for (int n : {good.size() / 3, good.size() / 2, good.size() - 1})
        QTest::newRow(qPrintable(QStringLiteral("cut after %1 bytes").arg(n))) << good.left(n);
    const Item notUtf8 = [](QCborStreamWriter& w) { w.appendTextString("\xD0\x9A\xFF", 3); };
    QTest::newRow("text that is not UTF-8") << rowsOf(array({num(10), notUtf8}));
    QTest::newRow("unknown tag in a cell") << rowsOf(array({num(10), text("x"), tagged(99999, num(1))}));
}

void tst_Protocol::brokenChunkLeavesTheTable() {
    QFETCH(QByteArray, chunk);
    const RowTable first{{Value(1), Value("Банк")}, {Value(2), Value()}};
    RowTable all;
    decodeReply(rowsReply(first), all);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeReply(chunk, all));
    QCOMPARE(all.toRows(), first.toRows());
    QCOMPARE(all.columnCount(), 2);
    // The table takes further rows as if nothing had come.
    decodeReply(rowsReply(RowTable{{Value(3), Value("Касса")}}), all);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.row(2), (Row{Value(3), Value("Касса")}));
}

void tst_Protocol::malformedMessagesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not an array") << cbor(num(5));
    QTest::newRow("unknown op") << cbor(array({num(9), num(1), text("o"), text("n"), array({})}));
    QTest::newRow("name is a number") << cbor(array({num(3), num(1), text("o"), num(42), array({})}));
    QTest::newRow("missing args") << cbor(array({num(3), num(1), text("o"), text("n")}));
    QTest::newRow("extra element") << cbor(array(call() << num(1)));
    QTest::newRow("unknown tag") << cbor(
        array({num(3), num(1), text("o"), text("n"), array({tagged(99999, num(1))})}));
    QTest::newRow("currency tag on text")
        << cbor(array({num(3), num(1), text("o"), text("n"), array({tagged(40001, text("12"))})}));
    QTest::newRow("negative id") << cbor(array({num(3), num(-1), text("o"), text("n"), array({})}));
    QTest::newRow("trailing bytes") << cbor(array(call())) + cbor(num(0));
    const QByteArray key(RetryKeySize, 'k');
    QTest::newRow("retry key one byte short") << cbor(array(call() << bytes(key.chopped(1))));
    QTest::newRow("empty retry key") << cbor(array(call() << bytes(QByteArray())));
    QTest::newRow("retry key as text") << cbor(array(call() << text("0123456789abcdef")));
    QTest::newRow("two retry keys") << cbor(array(call() << bytes(key) << bytes(key)));
    QTest::newRow("retry key on an open")
        << cbor(array({num(1), num(1), text("o"), text("n"), array({}), bytes(key)}));
    QTest::newRow("huge declared array") << QByteArray::fromHex("9b00ffffffffffffff03");
    // [Call, id 1, "o", "n", args]: the head of a call, then its arguments.
    const QByteArray head = QByteArray::fromHex("850301616f616e");
    QTest::newRow("argument text not UTF-8") << head + QByteArray::fromHex("8162c328");
    QTest::newRow("bytes chunk in a text") << head + QByteArray::fromHex("817f4161ff");
    QTest::newRow("chunked text never closed") << head + QByteArray::fromHex("817f6161");
    QTest::newRow("chunk inside a chunk") << head + QByteArray::fromHex("817f7f6161ffff");
    QTest::newRow("reserved head") << head + QByteArray::fromHex("811c");
    QTest::newRow("break in a counted array") << head + QByteArray::fromHex("82ff01");
    QTest::newRow("unknown simple value") << head + QByteArray::fromHex("81f820");
    QTest::newRow("map as a value") << head + QByteArray::fromHex("81a0");
    QTest::newRow("text longer than the message") << head + QByteArray::fromHex("81676162");
    QTest::newRow("more arguments announced than sent") << head + QByteArray::fromHex("830102");
    // An update of a two-cell row as [3, new row, changed bits, old bits, old cells].
    const auto update = [](const QByteArray& changed, const QByteArray& old, const QList<Item>& cells) {
        const Item fields =
            array({array({text("a"), num(1), num(0), num(0)}), array({text("b"), num(1), num(0), num(0)})});
        const Item change =
            array({num(3), array({num(1), num(2)}), bytes(changed), bytes(old), array(cells)});
        return cbor(
            array({num(2), num(1), text("o"), text("n"), array({}), array({fields, array({change})})}));
    };
    QTest::newRow("update: an old cell not marked") << update("\x02", "\x02", {num(5), num(6)});
    QTest::newRow("update: a marked old cell missing") << update("\x02", "\x03", {num(5)});
    QTest::newRow("update: flags for another width") << update(QByteArray(2, '\x01'), "", {});
    QTest::newRow("update: a flag past the row") << update("\x04", "", {});
    QTest::newRow("update: an old bit past the row") << update("", "\x82", {num(5)});
    // A sparse update of a two-cell row as [4, width, [position * 2 (+1 when changed), now, (was)]...].
    const auto sparse = [](qint64 width, const QList<Item>& cells) {
        const Item fields =
            array({array({text("a"), num(1), num(0), num(0)}), array({text("b"), num(1), num(0), num(0)})});
        return cbor(array({num(2), num(1), text("o"), text("n"), array({}),
                           array({fields, array({array({num(4), num(width), array(cells)})})})}));
    };
    QTest::newRow("sparse: another width") << sparse(3, {num(0), num(1)});
    QTest::newRow("sparse: a cell past the row") << sparse(2, {num(4), num(1)});
    QTest::newRow("sparse: cells out of order") << sparse(2, {num(2), num(1), num(0), num(1)});
    QTest::newRow("sparse: a cell twice") << sparse(2, {num(0), num(1), num(1), num(1), num(2)});
    QTest::newRow("sparse: changed without its old value") << sparse(2, {num(3), num(1)});
    QTest::newRow("sparse: no cells") << sparse(2, {});
    QTest::newRow("sparse: a negative position") << sparse(2, {num(-2), num(1)});
}

void tst_Protocol::malformedMessagesAreRefused() {
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeRequest(bytes));
}

void tst_Protocol::everyTruncationIsRefused() {
    Reply done;
    done.id = 3;
    done.kind = Reply::Kind::Done;
    done.result = Value(QStringLiteral("ответ"));
    done.args = allKinds();
    done.apply.errors = {{0, QStringLiteral("ошибка")}};
    const QByteArray whole = encodeReply(done);
    for (int n = 0; n < whole.size(); ++n) {
        bool refused = false;
        try {
            decodeReply(whole.left(n));
        } catch (const ProtocolError&) {
            refused = true;
        }
        QVERIFY2(refused, qPrintable(QStringLiteral("prefix of %1 bytes accepted").arg(n)));
    }
    QCOMPARE(decodeReply(whole), done);
}

void tst_Protocol::framesArriveInPieces() {
    const QByteArray a = QByteArray("first");
    const QByteArray b = QByteArray(100000, 'x');
    const QByteArray stream = frame(a) + frame(b);
    FrameReader reader;
    QList<QByteArray> got;
    QByteArray payload;
    for (int i = 0; i < stream.size(); i += 7) {
        reader.feed(stream.mid(i, 7));
        while (reader.next(&payload))
            got << payload;
    }
    QCOMPARE(got, (QList<QByteArray>{a, b}));
    QCOMPARE(reader.pending(), 0);

    // A frame that ends what was read shares its buffer: the bytes read after it must not change it, whether
    // they come alone or with the end of the frame.
    const QByteArray c(300, 'c');
    const QByteArray d(200, 'd');
    QByteArray kept;
    reader.feed(frame(b));
    QVERIFY(reader.next(&kept));
    reader.feed(frame(c) + frame(d).left(10));
    QVERIFY(reader.next(&payload));
    QCOMPARE(payload, c);
    reader.feed(frame(d).mid(10));
    QVERIFY(reader.next(&payload));
    QCOMPARE(payload, d);
    QCOMPARE(kept, b);
}

void tst_Protocol::badFrameLengthsAreRefused_data() {
    QTest::addColumn<quint32>("length");
    QTest::newRow("zero") << 0u;
    QTest::newRow("over the limit") << MaxFrameSize + 1;
    QTest::newRow("all ones") << 0xffffffffu;
}

void tst_Protocol::badFrameLengthsAreRefused() {
    QFETCH(quint32, length);
    QByteArray header(4, 0);
    qToBigEndian<quint32>(length, header.data());
    FrameReader reader;
    reader.feed(header);
    QByteArray payload;
    QVERIFY_THROWS_EXCEPTION(ProtocolError, reader.next(&payload));
}

// A server sets a small limit before the login: the header alone must trip it, before any of the body is
// waited for, and the exception must tell the announced length from the limit.
void tst_Protocol::limitIsCheckedFromTheHeaderAlone() {
    FrameReader reader(1000);
    QByteArray payload;
    reader.feed(frame(QByteArray(1000, 'a')));
    QVERIFY(reader.next(&payload));
    QCOMPARE(payload.size(), 1000);

    reader.setMaxFrameSize(100);
    reader.feed(frame(QByteArray(1000, 'b')).left(FrameHeaderSize));
    try {
        reader.next(&payload);
        QFAIL("a frame over the limit was waited for");
    } catch (const FrameTooLarge& e) {
        QCOMPARE(e.length(), 1000u);
        QCOMPARE(e.limit(), 100u);
    }
}

void tst_Protocol::decodingChargesBeforeItKeeps_data() {
    QTest::addColumn<QByteArray>("cbor");
    QTest::addColumn<bool>("tooCostly");
    // [Call, id 5, "o", "n", args...]: the head of a call, then what follows it.
    const QByteArray head = QByteArray::fromHex("850305616f616e");
    QTest::newRow("a billion arguments announced, three sent")
        << head + QByteArray::fromHex("9a40000000f6f6f6") << false;
    QTest::newRow("a terabyte text announced") << head + QByteArray::fromHex("817b0000010000000000") << false;
    QTest::newRow("a terabyte byte string announced")
        << head + QByteArray::fromHex("815b0000010000000000") << false;
    // 600 KB of UTF-8 become 1.2 MB of UTF-16: refused from the text's header, before it is read.
    QTest::newRow("a text twice the budget once decoded")
        << head + QByteArray::fromHex("817a000927c0") + QByteArray(600000, 'x') << true;
    QTest::newRow("a billion parameters announced")
        << QByteArray::fromHex("850105616f616e9a40000000") << false;
    // [Batch, id 5, "o", "", [[call "n" of no arguments, undefined, rows...]]].
    const QByteArray rowsItem = QByteArray::fromHex("850405616f60818385030661") + "o" +
                                QByteArray::fromHex("61") + "n" + QByteArray::fromHex("80f7");
    QTest::newRow("a billion argument rows announced, two sent")
        << rowsItem + QByteArray::fromHex("9a400000008101810280") << false;
    QTest::newRow("an argument row's text twice the budget once decoded")
        << rowsItem + QByteArray::fromHex("81817a000927c0") + QByteArray(600000, 'x') << true;
}

// Counts on the wire are believed only as far as the bytes can hold them, and a text's announced size is
// charged before it is read: neither reserves what the frame cannot carry, and the refusal names the request.
void tst_Protocol::decodingChargesBeforeItKeeps() {
    QFETCH(QByteArray, cbor);
    QFETCH(bool, tooCostly);
    net::DecodeBudget budget;
    budget.limit = 1024 * 1024;
    try {
        net::decodeRequest(cbor, budget);
        QFAIL("decoded");
    } catch (const net::RequestTooCostly& e) {
        QVERIFY2(tooCostly, qPrintable(e.message()));
        QCOMPARE(e.id(), quint64(5));
    } catch (const net::ProtocolError& e) {
        QVERIFY2(!tooCostly, qPrintable(e.message()));
    }
    QVERIFY(budget.spent <= budget.limit);
}

// What a request is charged does not depend on how much it was granted: it decodes with exactly its charge
// and is refused with a byte less, and a decoding that asks for more gets it step by step.
void tst_Protocol::decodingChargeIsExactAndBounded() {
    net::Request r;
    r.id = 9;
    r.op = net::RequestOp::Batch;
    r.object = QStringLiteral("o");
    for (int i = 0; i < 50; ++i) {
        net::Request item;
        item.id = quint64(i);
        item.object = QStringLiteral("o");
        item.name = QStringLiteral("Метод");
        item.args = {Value(), Value(qint64(i)), Value(QStringLiteral("текст %1").arg(i)),
                     Value(QByteArray(10, 'b'))};
        r.batch.push_back(item);
    }
    // A call of many rows and a read are charged likewise.
    QVector<Row> rows;
    for (int i = 0; i < 20; ++i)
        rows.append({Value(qint64(i)), Value(QStringLiteral("строка %1").arg(i))});
    r.batch.push_back(net::callRowsRequest(QStringLiteral("Метод"), rows, Value(1)));
    r.batch.push_back(net::openRequest(QStringLiteral("dsRows"), {{QStringLiteral("@id"), Value(3)}}));
    for (size_t i = 50; i < r.batch.size(); ++i) {
        r.batch[i].id = quint64(i);
        r.batch[i].object = QStringLiteral("o");
    }
    const QByteArray cbor = net::encodeRequest(r);
    net::DecodeBudget first;
    QCOMPARE(net::decodeRequest(cbor, first), r);
    QVERIFY(first.spent > 50 * qint64(sizeof(net::Request)));
    QVERIFY(first.spent < 40 * cbor.size());

    net::DecodeBudget exact;
    exact.limit = first.spent;
    QCOMPARE(net::decodeRequest(cbor, exact), r);
    net::DecodeBudget less;
    less.limit = first.spent - 1;
    QVERIFY_THROWS_EXCEPTION(net::RequestTooCostly, net::decodeRequest(cbor, less));

    net::DecodeBudget stepped;
    stepped.granted = 0;
    int asked = 0;
    stepped.more = [&](net::DecodeBudget& b, qint64 needed) {
        ++asked;
        b.granted += std::max<qint64>(needed, 1000);
    };
    QCOMPARE(net::decodeRequest(cbor, stepped), r);
    QCOMPARE(stepped.spent, first.spent);
    QVERIFY(asked > 1 && stepped.granted >= stepped.spent);
}

RAVEL_TEST_GUILESS_MAIN(tst_Protocol)

} // namespace tst_protocol

#include "tst_protocol.moc"
