/*
 * Uses the warehouse order model to check the cycle of a document: loading from an operation or by
 * id, the checks before OK, the list of changes, and saving the header and lines in one
 * transaction. A test queues header, lines and any operation data, loads a model, changes it
 * through its datasets and reads the recorded requests. The answers must be queued in the order
 * load opens its providers. Further tests cover the line actions and the joining of words in
 * printed addresses.
 */
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "documents/model/WHOrdModel.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_docmodel {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;

const QString Header = provider::dsDoc_WHOrd;
const QString Lines = provider::dsDoc_WHOrdWare;
const QString Save = ravel::names::method::Doc_WHOrdEdit;
// One fixed date serves both as the shipping date and as the creation date of a stored order.
const DateTime ShipDate = DateTime::fromDate(2026, 3, 12);

// A positive id gives a stored order of one row for operation 30 and business 2. Any other id
// gives the fields alone, which is the answer for a new order. The values follow the field order
// by position.
DataPacket orderHeader(int id, const QString& num) {
    DataPacket p;
    p.fields = {{"id_WHOrd", FieldType::Integer},         {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer},      {"id_Doc_Org", FieldType::Integer},
                {"id_DocCur", FieldType::Integer},        {"Doc_Num", FieldType::String, 50},
                {"Doc_Date", FieldType::DateTime},        {"Doc_DateCreate", FieldType::DateTime},
                {"id_UserCreator", FieldType::Integer},   {"Payer", FieldType::String, 255},
                {"Expeditor", FieldType::String, 255},    {"OpComment", FieldType::String, 1000},
                {"TotalAmount_Pack", FieldType::Integer}, {"TotalAmount_Box", FieldType::Integer},
                {"Disabled", FieldType::Boolean}};
    if (id > 0)
        p.rows.append({id, 30, 2, Value(), Value(), num, ShipDate, ShipDate, 7, QStringLiteral("ООО Ромашка"),
                       Value(), Value(), 0, 0, false});
    return p;
}

// Line ids run from 101 and the quantities are 2, 4 and so on; a count of 0 leaves the fields
// alone. The save tests rely on the field order, where "id_WHOrd" is newValues[1] and "Amount" is
// newValues[4].
DataPacket orderLines(int id, int count) {
    DataPacket p;
    p.fields = {{"id_WHOrdWare", FieldType::Integer},
                {"id_WHOrd", FieldType::Integer},
                {"WareName", FieldType::String, 255},
                {"MesName", FieldType::String, 255},
                {"Amount", FieldType::Float}};
    for (int i = 1; i <= count; ++i)
        p.rows.append({100 + i, id, QStringLiteral("Товар %1").arg(i), QStringLiteral("шт"), 2.0 * i});
    return p;
}

// The properties of an operation: business 2, a recipient and a comment that a new order copies.
// Only the kind varies, as it decides which provider the lines are read from.
DataPacket operation(int kind) {
    DataPacket p;
    p.fields = {{"id_business", FieldType::Integer},
                {"OperVid", FieldType::Integer},
                {"ReprName", FieldType::String, 100},
                {"OpComment", FieldType::String, 1000},
                {"is_Mirr", FieldType::Boolean}};
    p.rows.append({2, kind, QStringLiteral("Иванов И.И."), QStringLiteral("к отгрузке"), false});
    return p;
}

// Lines of an operation: the third has nothing left to ship, the fourth a quantity under half a hundredth.
DataPacket operationLines(bool reservation) {
    DataPacket p;
    p.fields = {{"WareName", FieldType::String, 100},
                {"AmountOper", FieldType::Float},
                {"MeasureName", FieldType::String, 100},
                {"PriceOper", FieldType::Float}};
    // The shipped quantity exists only in the reservation's answer, so the field and the value in
    // each row are added under the same condition.
    if (reservation)
        p.fields.append({"AmountOperBaseMS_1", FieldType::Float});
    const auto row = [&](const char* name, double amount, const char* measure, double shipped) {
        Row r{QString::fromUtf8(name), amount, QString::fromUtf8(measure), 10.0};
        if (reservation)
            r.append(shipped);
        p.rows.append(r);
    };
    // As a reservation this line has 10 - 4 = 6 left; as a plain operation it gives the full 10.
    row("Гвозди", 10, "кг (166)", 4);
    row("Доска", 3, "шт", 0);
    // This line comes to 0 both ways: 5 - 5 for a reservation, or simply 0 otherwise.
    row("Клей", reservation ? 5 : 0, "л (112)", 5);
    // 0.004 is above 0 but rounds to 0.00 at two decimals, so it tests that the quantity is
    // rounded before it is compared with 0.
    row("Лак", 0.004, "л", 0);
    return p;
}

// Walks the dataset itself and leaves it past its last row. A test that needs a current row
// afterwards has to move there again.
QVector<QString> lineValues(ClientDataSet& ds, const QString& field) {
    QVector<QString> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.fieldByName(field)->asString());
    return out;
}

// Parameters for a new order from an operation: the document id is left at its default, which is
// what tells this case from forDoc.
TDocPrintParams forOper(int id_Oper) {
    TDocPrintParams p;
    p.id_Oper = id_Oper;
    return p;
}

TDocPrintParams forDoc(int id_Doc, bool readOnly = false) {
    TDocPrintParams p;
    p.id_Doc = id_Doc;
    p.ReadOnly = readOnly;
    return p;
}

// QtTest runs the private slots, with the "_data" slots supplying rows. The script helpers stand
// above them as ordinary methods, so they are not taken for tests.
class tst_DocModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;

    // Queues what loading a new order asks for, in this order: empty header and lines, the
    // operation's properties, the next number "17" and the operation's lines. The reservation flag
    // must agree with the provider the model will choose, or the load would ask for rows that were
    // not queued.
    void scriptNewOrder(int kind, bool reservation) {
        m_s->server.rows(Header, orderHeader(-1, {}));
        m_s->server.rows(Lines, orderLines(-1, 0));
        m_s->server.rows(provider::dsOperProp_v2, operation(kind));
        m_s->server.answer(names::method::GetDoc_Num2, QStringLiteral("17"));
        m_s->server.rows(reservation ? provider::dsOperWare201 : provider::dsOperWare,
                         operationLines(reservation));
    }
    // A stored order needs only its header and two lines: no operation is read and no number is
    // asked for.
    void scriptOrder(int id, const QString& num = QStringLiteral("5")) {
        m_s->server.rows(Header, orderHeader(id, num));
        m_s->server.rows(Lines, orderLines(id, 2));
    }

private Q_SLOTS:
    // A fresh session for each test and data row. The 7 is the user's id, which a new order takes
    // as its creator.
    void init() { m_s = std::make_unique<ScriptedSession>(7); }

    // "fff201" is passed to setReservationLines. It makes a difference only for kind 201, so the
    // rows take an ordinary operation with it on and a reservation with it on and off.
    void newOrderFromOperation_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fff201");
        QTest::addColumn<QString>("linesProvider");
        QTest::addColumn<QVector<QString>>("names");
        QTest::addColumn<QVector<QString>>("amounts");
        // The switch is on, yet kind 1 is no reservation, so the ordinary provider is used and
        // nothing is taken off.
        QTest::newRow("ware operation") << 1 << true << QString(provider::dsOperWare)
                                        << QVector<QString>{"Гвозди", "Доска"} << QVector<QString>{"10", "3"};
        // 10 - 4 = 6 and 3 - 0 = 3 are left; the other two lines come to 0 and are dropped.
        QTest::newRow("reservation: what is left")
            << 201 << true << QString(provider::dsOperWare201) << QVector<QString>{"Гвозди", "Доска"}
            << QVector<QString>{"6", "3"};
        // With the switch off a reservation is read like any other operation, so the full 10
        // appears in place of 6.
        QTest::newRow("reservation without FFF201")
            << 201 << false << QString(provider::dsOperWare) << QVector<QString>{"Гвозди", "Доска"}
            << QVector<QString>{"10", "3"};
    }
    // A new order takes the operation's recipient, comment and lines (measures without their code, zero
    // quantities dropped, a reservation's shipped part taken off) and the kind's next number.
    void newOrderFromOperation() {
        QFETCH(int, kind);
        QFETCH(bool, fff201);
        QFETCH(QString, linesProvider);
        QFETCH(QVector<QString>, names);
        QFETCH(QVector<QString>, amounts);
        // The expected provider already tells which answer to queue, so the rows need no further
        // column for it.
        const bool reservation = linesProvider == provider::dsOperWare201;
        scriptNewOrder(kind, reservation);
        WHOrdModel m(m_s->session);
        // Set before load, because load is what chooses the provider of the lines.
        m.setReservationLines(fff201);
        m.load(forOper(30), nullptr, nullptr);

        QCOMPARE(m_s->server.opened(), (QStringList{Header, Lines, provider::dsOperProp_v2, linesProvider}));
        QCOMPARE(paramValue(m_s->server.openedParams()[0], "@id_WHOrd"), Value(-1));
        QCOMPARE(paramValue(m_s->server.openedParams()[2], "@id_Oper"), Value(30));
        // "@Mode" is sent as 1 to the reservation's provider only; for the ordinary one the
        // parameter reads as null.
        QCOMPARE(paramValue(m_s->server.openedParams()[3], "@Mode"), reservation ? Value(1) : Value());
        // The number is asked for by document kind and business. The business 2 comes from the
        // operation's properties, so these have to be read before the number is requested.
        QCOMPARE(m_s->server.calls()[0].args, (QVector<Value>{9, 2}));
        QCOMPARE(m.caption(), QStringLiteral("Новая заявка на склад"));
        QVERIFY(m.okEnabled());
        ClientDataSet& h = m.header();
        QCOMPARE(h.fieldByName("Doc_Num")->asString(), QStringLiteral("17"));
        QCOMPARE(h.fieldByName("Payer")->asString(), QStringLiteral("Иванов И.И."));
        QCOMPARE(h.fieldByName("OpComment")->asString(), QStringLiteral("к отгрузке"));
        QCOMPARE(h.fieldByName("id_Oper")->value(), Value(30));
        QCOMPARE(h.fieldByName("id_UserCreator")->value(), Value(7));
        QCOMPARE(h.fieldByName("id_business")->value(), Value(2));
        QCOMPARE(h.fieldByName("Doc_Date")->asDateTime().date(), QDate::currentDate());
        QCOMPARE(lineValues(m.lines(), "WareName"), names);
        QCOMPARE(lineValues(m.lines(), "Amount"), amounts);
        // "кг (166)" loses its code in brackets and "шт", which has none, is left whole.
        QCOMPARE(lineValues(m.lines(), "MesName"), (QVector<QString>{"кг", "шт"}));
        // The session's operation datasets are closed again.
        QVERIFY(!m_s->session.cdsOperFin.active());
        QVERIFY(!m_s->session.cdsOperWare.active() && !m_s->session.cdsOperWare201.active());
    }

    // The ware editor of an unsaved operation hands its own datasets: they are read, not opened, and stay
    // on their first row; OK is not offered.
    void unsavedOperationOffersNoOk() {
        // No answer is queued for the operation's properties or lines. The model has to take them
        // from the datasets it is handed.
        m_s->server.rows(Header, orderHeader(-1, {}));
        m_s->server.rows(Lines, orderLines(-1, 0));
        m_s->server.answer(names::method::GetDoc_Num2, QStringLiteral("1"));
        ClientDataSet oper, operLines;
        oper.setData(operation(1));
        oper.open();
        operLines.setData(operationLines(false));
        operLines.open();
        // The cursor is put on the last row on purpose. Finding it on row 1 after the load shows
        // that the model read from the start and returned there.
        operLines.last();
        WHOrdModel m(m_s->session);
        m.load(forOper(-1), &oper, &operLines);
        QVERIFY(!m.okEnabled());
        QCOMPARE(m_s->server.opened(), (QStringList{Header, Lines}));
        QCOMPARE(operLines.recNo(), 1);
        // The datasets belong to the caller, so the model must not close them as it does the
        // session's own.
        QVERIFY(operLines.active() && oper.active());
        QCOMPARE(m.lines().recordCount(), 2);
    }

    // Three cases of a stored order: untouched, edited, and edited while read-only. The last shows
    // that the flag outweighs a real change.
    void cycleEdgeCases_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("saved");
        QTest::newRow("unchanged: no save call") << false << false << "Заявка на склад №5" << false;
        QTest::newRow("edited: saved") << false << true << "Заявка на склад №5" << true;
        QTest::newRow("read-only, edited: never saved")
            << true << true << "Заявка на склад №5, только чтение" << false;
    }
    // An existing order calls the server only when something changed and never when read-only.
    void cycleEdgeCases() {
        QFETCH(bool, readOnly);
        QFETCH(bool, edit);
        QFETCH(QString, caption);
        QFETCH(bool, saved);
        scriptOrder(5);
        WHOrdModel m(m_s->session);
        m.load(forDoc(5, readOnly), nullptr, nullptr);
        QCOMPARE(m.caption(), caption);
        // OK stays enabled for a read-only document too; it is save that sends nothing.
        QVERIFY(m.okEnabled());
        // The edit is left open without a post, so save has to post it itself or the change would
        // be missed.
        if (edit) {
            m.header().edit();
            m.header().fieldByName("Expeditor")->setValue(QStringLiteral("Петров"));
        }
        // Queued only where a call is expected; in the other two rows the list of methods must
        // stay empty.
        if (saved)
            m_s->server.answer(Save, 5);
        // The result of save tells whether anything was sent, so an unchanged order gives false
        // without this being an error.
        QCOMPARE(m.save(), saved);
        const QStringList expected = saved ? QStringList{"BeginTruns", Save, "CommitTrans"} : QStringList{};
        QCOMPARE(m_s->server.methods(), expected);
        QCOMPARE(m.docId(), 5);
    }

    // The confirmation lists the number and date of an existing order, old and new values quoted.
    void confirmationListsNumberAndDate() {
        // The number and the recipient are both changed, but the expected list holds the number
        // alone: the recipient is not among the fields put to the user for confirmation.
        scriptOrder(5);
        WHOrdModel m(m_s->session);
        m.load(forDoc(5), nullptr, nullptr);
        QVERIFY(m.pendingChanges().isEmpty());
        m.header().edit();
        m.header().fieldByName("Doc_Num")->setValue(QStringLiteral("5а"));
        m.header().fieldByName("Payer")->setValue(QStringLiteral("ИП Сидоров"));
        QCOMPARE(m.pendingChanges(), QStringList{"изменено Номер документа: \"5\" -> \"5а\""});
        // Asking for the changes ends the open edit, so a caller must not count on the header
        // still being in edit state afterwards.
        QCOMPARE(m.header().state(), DataSetState::Browse);
    }

    void failedSaveKeepsNewId_data() {
        QTest::addColumn<bool>("linesFail");
        QTest::newRow("refused header") << false;
        QTest::newRow("refused lines") << true;
    }
    // A failed save of a new order leaves nothing (its one request stops where it was refused and the
    // server rolls it back) and keeps id -1, so the next OK makes the order once, its lines stamped with
    // the new id.
    void failedSaveKeepsNewId() {
        QFETCH(bool, linesFail);
        scriptNewOrder(1, false);
        WHOrdModel m(m_s->session);
        m.load(forOper(30), nullptr, nullptr);
        // The number request of the load has been recorded already, so the save's own methods are
        // counted from here.
        const int calls = m_s->server.calls().size();
        // The header is accepted with id 41 and the lines are then refused. This is the harder
        // case, as the model has seen a new id that it must not keep.
        if (linesFail) {
            m_s->server.answer(Save, 41);
            ApplyResult refused;
            refused.errors.append({0, QStringLiteral("нет места")});
            m_s->server.applyAnswer(Lines, refused);
        } else {
            // An answer of -1 in place of an id means that the header was refused; the lines are
            // then never applied.
            m_s->server.answer(Save, -1);
        }
        try {
            m.save();
            QFAIL("the failed save reported success");
        } catch (const Error& e) {
            // The message depends on which half failed, the lines or the header.
            QCOMPARE(e.message(), linesFail ? DocTexts::TxtSaveLinesError : DocTexts::TxtSavePropsError);
        }
        // Still -1 after an answer of 41 as well. Were 41 kept, the next OK would try to change an
        // order that was rolled back.
        QCOMPARE(m.docId(), -1);
        // No CommitTrans appears, since the request stops at the refusal, and no transaction is
        // left open on the server.
        QCOMPARE(m_s->server.methods().mid(calls), (QStringList{"BeginTruns", Save}));
        QCOMPARE(m_s->server.batches(), 1);
        QCOMPARE(m_s->server.heldTransactions(), 0);
        QVERIFY(m.hasChanges());

        // The second attempt on the same model, with nothing loaded again: the header and lines
        // must still be pending in full.
        m_s->server.answer(Save, 42);
        QVERIFY(m.save());
        QCOMPARE(m.docId(), 42);
        // The methods of the failed attempt are in this list too, so only the last three are
        // compared.
        const QStringList methods = m_s->server.methods().mid(calls);
        QCOMPARE(methods.mid(methods.size() - 3), (QStringList{"BeginTruns", Save, "CommitTrans"}));
        QCOMPARE(m_s->server.batches(), 2);
        // The call before the closing CommitTrans is the save of the header.
        const ravel::test::ScriptedConnection::Call& save =
            m_s->server.calls()[m_s->server.calls().size() - 2];
        QCOMPARE(save.args.size(), 13);
        // The order is sent as new again. Further on come operation 30, the number "17" given at
        // loading, the recipient and, last, business 2.
        QCOMPARE(save.args[0], Value(-1));
        QCOMPARE(save.args[1], Value(-1));
        QCOMPARE(save.args[2], Value(30));
        QCOMPARE(save.args[3], Value(QStringLiteral("17")));
        QCOMPARE(save.args[6], Value(QStringLiteral("Иванов И.И.")));
        QCOMPARE(save.args[9], Value());
        QCOMPARE(save.args[12], Value(2));
        // Both lines go as inserts, because nothing of the first attempt was stored, and they bear
        // 42, not the 41 of the refused request.
        const ChangePacket& sent = m_s->server.applied().last().changes;
        QCOMPARE(sent.changes.size(), 2);
        for (const RowChange& c : sent.changes) {
            QCOMPARE(c.kind, RowChange::Kind::Insert);
            QCOMPARE(c.newValues[1], Value(42));
        }
        // Saved: nothing is pending any more, and the lines hold the id the request answered.
        QVERIFY(!m.hasChanges());
        for (int row = 0; row < m.lines().recordCount(); ++row)
            QCOMPARE(m.lines().valueAt(row, m.lines().fieldIndex("id_WHOrd")), Value(42));
    }

    // Two windows of one order each send their own header and lines.
    void twoWindowsOfOneOrderSaveIndependently() {
        // Both windows read the order from the server, so its header and lines are queued twice.
        scriptOrder(5);
        scriptOrder(5);
        WHOrdModel a(m_s->session), b(m_s->session);
        a.load(forDoc(5), nullptr, nullptr);
        b.load(forDoc(5), nullptr, nullptr);
        a.header().edit();
        a.header().fieldByName("Payer")->setValue(QStringLiteral("Первый"));
        // setLineNumber works on the current line, so the cursor is set on the first one
        // beforehand.
        b.lines().first();
        b.setLineNumber("Amount", 9);
        m_s->server.answer(Save, 5);
        m_s->server.answer(Save, 5);
        // The batches are counted from here, which leaves out any sent while the two windows were
        // loading.
        const int before = m_s->server.batches();
        QVERIFY(a.save());
        QVERIFY(b.save());
        // A stored document's header and lines go as one request each.
        QCOMPARE(m_s->server.batches() - before, 2);
        QCOMPARE(m_s->server.heldTransactions(), 0);
        const auto& calls = m_s->server.calls();
        // Each save makes three calls, BeginTruns, the save and CommitTrans, so the saves stand at
        // 1 and 4. The second window still sends the recipient it loaded: it does not see the
        // first window's change.
        QCOMPARE(calls[1].args[6], Value(QStringLiteral("Первый")));
        QCOMPARE(calls[4].args[6], Value(QStringLiteral("ООО Ромашка")));
        // The first window changed no line, so it sends none.
        QCOMPARE(m_s->server.applied().size(), 1);
        // Only the changed line is sent out of the second window's two, with its quantity raised
        // from 2 to 9.
        QCOMPARE(m_s->server.applied()[0].changes.changes.size(), 1);
        QCOMPARE(m_s->server.applied()[0].changes.changes[0].newValues[4], Value(9.0));
    }

    // "field" is where the cursor should go. The rows remove one requirement after another, so
    // they also fix the order of the checks.
    void okChecks_data() {
        QTest::addColumn<bool>("clearDate");
        QTest::addColumn<bool>("clearPayer");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        // The recipient and the lines are missing as well, yet only the date is named, and the
        // caption is empty.
        QTest::newRow("no shipping date first") << true << true << 0 << ""
                                                << "Не введена дата отгрузки"
                                                << "Doc_Date";
        QTest::newRow("no recipient") << false << true << 2 << "Введены не все данные"
                                      << "Введены не все данные. Заполните все неоходимые поля:\nПолучатель"
                                      << "Payer";
        // The lines are no header field, so the model names them by a constant of its own.
        QTest::newRow("no lines") << false << false << 0 << "Введены не все данные"
                                  << "Не выбраны товары" << DocModel::LinesField;
        QTest::newRow("complete") << false << false << 1 << ""
                                  << ""
                                  << "";
    }
    // OK asks the shipping date before anything else, then the required fields, then at least one line.
    void okChecks() {
        QFETCH(bool, clearDate);
        QFETCH(bool, clearPayer);
        QFETCH(int, lines);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, field);
        m_s->server.rows(Header, orderHeader(5, "5"));
        m_s->server.rows(Lines, orderLines(5, lines));
        WHOrdModel m(m_s->session);
        m.load(forDoc(5), nullptr, nullptr);
        m.header().edit();
        if (clearDate)
            m.header().fieldByName("Doc_Date")->clear();
        // Two blanks count as an empty recipient, so the check has to trim the text and not just
        // look for null.
        if (clearPayer)
            m.header().fieldByName("Payer")->setValue(QStringLiteral("  "));
        // The date is checked by okCheck and the rest by checkDoc. The second runs only if the
        // first has passed, since its result would otherwise replace the message about the date.
        ModelCheck c = m.okCheck();
        if (c.passed())
            c = m.checkDoc();
        QCOMPARE(c.caption, caption);
        QCOMPARE(c.text, text);
        QCOMPARE(c.field, field);
    }

    // An order whose operation lines all come to 0 starts without lines, and OK refuses it.
    void operationOfZeroLinesGivesNoLines() {
        m_s->server.rows(Header, orderHeader(-1, {}));
        m_s->server.rows(Lines, orderLines(-1, 0));
        m_s->server.rows(provider::dsOperProp_v2, operation(1));
        m_s->server.answer(names::method::GetDoc_Num2, QStringLiteral("3"));
        // The fields of the usual answer are kept and the rows replaced: one quantity is 0 and the
        // other null, and both must count as nothing to ship.
        DataPacket zero = operationLines(false);
        zero.rows = RowTable({Row{QStringLiteral("Клей"), 0.0, QStringLiteral("л"), 1.0},
                              Row{QStringLiteral("Лак"), Value(), QStringLiteral("л"), 1.0}});
        m_s->server.rows(provider::dsOperWare, zero);
        WHOrdModel m(m_s->session);
        m.load(forOper(30), nullptr, nullptr);
        QCOMPARE(m.lines().recordCount(), 0);
        QCOMPARE(m.checkDoc().text, QStringLiteral("Не выбраны товары"));
    }

    // The line actions: the delete question names the line or counts the marked ones; a new line takes its
    // measure from the server when it answers 1.
    void lineActions() {
        scriptOrder(5);
        WHOrdModel m(m_s->session);
        m.load(forDoc(5), nullptr, nullptr);
        // With nothing marked the question names the current line, which is the first one after
        // loading.
        QCOMPARE(m.deleteQuestion({}), QStringLiteral("Удалить товар \"Товар 1\"?"));
        QCOMPARE(m.deleteQuestion({0, 1}), QStringLiteral("Удалить 2 товаров?"));
        // The answer 1 says that a measure was found. Its name, "упак", comes back in the third
        // parameter, and the first two are not checked here.
        m_s->server.answer(names::method::PL_WareMeasureGet, 1, {Value::unassigned(), Value(3), "упак"});
        m.appendWare(77, QStringLiteral("Шпатель"));
        QCOMPARE(m_s->server.calls().last().args[0], Value(77));
        QCOMPARE(lineValues(m.lines(), "MesName"), (QVector<QString>{"шт", "шт", "упак"}));
        // The indexes count from 0 and refer to the lines as they stood before the call. Removing
        // row 0 must not shift the other target: the first line and the added one go, and "Товар
        // 2" stays.
        m.deleteLines({0, 2});
        QCOMPARE(lineValues(m.lines(), "WareName"), QVector<QString>{"Товар 2"});
        m.clearLines();
        QVERIFY(!m.hasLines());
    }

    // "~" stands for the no-break space in the printed text.
    void keepWordGroups_data() {
        // An abbreviation is joined to the word after it and a number to the word before it; the
        // blank after a comma stays an ordinary one, so the line can still wrap there.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("printed");
        QTest::newRow("office and house numbers, street and town")
            << "127015, г. Москва, ул. Новодмитровская, д. 5, офис 12"
            << "127015, г.~Москва, ул.~Новодмитровская, д.~5, офис~12";
        // The number is not joined to the town, because the comma between them ends a piece.
        QTest::newRow("a number after a comma starts a piece") << "Москва, 127015"
                                                               << "Москва, 127015";
        // The sign is joined on both sides, so word, sign and number stay on one line.
        QTest::newRow("a sign of number stays") << "склад № 2"
                                                << "склад~№~2";
        // "Новодмитр." ends in a point like "ул.", but it is too long to be taken for an
        // abbreviation.
        QTest::newRow("a long word with a point is no abbreviation") << "Новодмитр. проезд"
                                                                     << "Новодмитр. проезд";
        // Neither the blank before the name nor the slash is changed, as no number or account
        // abbreviation is involved.
        QTest::newRow("words alone may part") << "ООО Альфа/г.Москва"
                                              << "ООО Альфа/г.Москва";
        // "р/с" gets a word joiner after its slash and a no-break space before the account. "корр.
        // сч." is held together with its number across two blanks, while "в ПАО «Банк»" may still
        // part.
        QTest::newRow("an account and a bank code stay with their words")
            << "ООО Альфа, р/с 40702810000000000001 в ПАО «Банк», БИК 044525225, корр. сч. "
               "30101810400000000225"
            << "ООО Альфа, р/^с~40702810000000000001 в ПАО «Банк», БИК~044525225, "
               "корр.~сч.~30101810400000000225";
        // Both kinds of slash in one text: the one between name and town is left open, the one in
        // "корр/с" is joined.
        QTest::newRow("an abbreviation's slash holds, a name's may part")
            << "ООО Бета/Тверь, корр/с 3010"
            << "ООО Бета/Тверь, корр/^с~3010";
        // The blank after "д." has no word to hold on to, so it is left as it is.
        QTest::newRow("a closing blank stays") << "д. "
                                               << "д. ";
    }
    // Would catch an address whose wrapped line parts a number from its word ("офис / 12") or an account's
    // abbreviation at its slash ("р/" / "с 4070…"). "~" stands for a no-break space, "^" for a word joiner.
    void keepWordGroups() {
        QFETCH(QString, address);
        QFETCH(QString, printed);
        QCOMPARE(DocModel::keepWordGroups(address), QString(printed)
                                                        .replace(QLatin1Char('~'), QChar(u'\u00A0'))
                                                        .replace(QLatin1Char('^'), QChar(u'\u2060')));
    }
};

RAVEL_TEST_GUILESS_MAIN(tst_DocModel)

} // namespace tst_docmodel

#include "tst_docmodel.moc"
