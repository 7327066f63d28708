/*
 * Runs the organisation editor, the organisation list and the bank selector against a real test
 * server with a seeded demo database. A test logs in, drives a model, and compares what the model
 * shows with what SQL reads straight from the database file. The server is started once and
 * shared, so organisations saved by one test are still there for the next; tests therefore make
 * their own organisations or compare counts taken beforehand. Triggers and removed rights that
 * provoke a refusal are undone before the results are checked.
 */
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/orgs/model/DocOrgListModel.h"
#include "documents/orgs/model/DocOrgModel.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "documents/orgs/model/OrgBankListModel.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_docorgmodels {

using namespace ravel;
using server::DemoSeed;
using List = DocOrgModel::List;

constexpr qint64 Trade = DemoSeed::TradeBusinessId;
// Must match the seed: the tests rely on id 1 being an organisation of the Trade business and its
// default.
constexpr qint64 TradeOrg = 1;

// A session of one demo user on the class's server, as the data module holds it.
struct Session {
    // Declared before dm because members are destroyed in reverse order: dm holds a plain pointer
    // to this connection and has to go first.
    std::unique_ptr<SocketConnection> connection;
    DataModule dm;
};

// The editor's, the list's and the bank selector's models against the server: the one-default rules of the
// lists, the save in one transaction that keeps the user's input when it fails, and what the list and the
// selector send.
class tst_DocOrgModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void listsKeepOneDefault_data();
    void listsKeepOneDefault();
    void newOrganisationIsNotTheDefault();
    void saveFailingAtTheThirdListLeavesNothing();
    void refusedHeaderLeavesTheEditorAsItWas();
    void listFiltersLocatesAndDeletes();
    void bankSelectorSendsEachChange();

private:
    std::unique_ptr<Session> logIn(const QString& user);
    QStringList stored(const QString& sql) const;

    std::unique_ptr<test::TestServer> m_server;
};

// Runs once, before the first test. The demo documents are written directly into the server's own
// database file, and the later tests build on them.
void tst_DocOrgModels::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    server::Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedDocuments(db);
}

void tst_DocOrgModels::cleanupTestCase() {
    m_server.reset();
}

// The caller keeps the returned session for as long as its models are in use. A failed login ends
// the whole run with qFatal, because QVERIFY contains a plain return and cannot stand in a
// function that returns a value.
std::unique_ptr<Session> tst_DocOrgModels::logIn(const QString& user) {
    auto s = std::make_unique<Session>();
    s->connection = m_server->login(user);
    if (!s->connection)
        qFatal("login %s failed", qPrintable(user));
    s->dm.rsCA = s->connection.get();
    return s;
}

// Reads the database file directly, past the server and the models, so it shows what was really
// stored. A row becomes its cells joined by "|", as in "0|1", with null written out.
QStringList tst_DocOrgModels::stored(const QString& sql) const {
    server::Database db;
    db.open(m_server->dbPath());
    QStringList out;
    for (const Row& r : db.query(sql)) {
        QStringList cells;
        for (const Value& v : r)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join('|');
    }
    return out;
}

// The rows of a list as shown: the value with a "*" on the default.
static QString listed(ClientDataSet& ds, const QString& field, const QString& flag) {
    QStringList out;
    // Walks the dataset's own cursor and leaves it at the end, so a caller that needs a particular
    // row afterwards must locate it again.
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(field)->asString() + (ds.fieldByName(flag)->asBoolean() ? "*" : "");
    return out.join(' ');
}

void tst_DocOrgModels::listsKeepOneDefault_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("steps"); // "+X" adds X, "=X" edits X; a trailing "*" ticks the default
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("offered"); // whether the next new entry is offered as the default

    QTest::newRow("nothing yet: the first is offered") << int(List::Banks) << ""
                                                       << "" << true;
    QTest::newRow("a list with rows offers no default") << int(List::Banks) << "+A*"
                                                        << "A*" << false;
    // Adding B without a tick leaves the mark on A; adding C with one moves it from A to C.
    QTest::newRow("a new default bank takes the mark") << int(List::Banks) << "+A* +B +C*"
                                                       << "A B C*" << false;
    QTest::newRow("an edited bank takes the mark") << int(List::Banks) << "+A* +B =B*"
                                                   << "A B*" << false;
    // Unlike moving the mark, removing it promotes no other row. The next new entry is not offered
    // as the default either: the offer depends on the list being empty, not on a default being
    // absent.
    QTest::newRow("unticking the only default leaves none") << int(List::Banks) << "+A* =A"
                                                            << "A" << false;
    QTest::newRow("cashiers alike") << int(List::Cashiers) << "+Иванов* +Петров*"
                                    << "Иванов Петров*" << false;
    QTest::newRow("rates alike") << int(List::VatRates) << "+18* +10 =10*"
                                 << "18 10*" << false;
    // The step and the shown text use a comma, while the value stored in between is the number
    // 10.5.
    QTest::newRow("a rate with a fraction") << int(List::VatRates) << "+10,5*"
                                            << "10,5*" << false;
}

void tst_DocOrgModels::listsKeepOneDefault() {
    QFETCH(int, list);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QFETCH(bool, offered);
    const List which = static_cast<List>(list);
    auto s = logIn("user");
    DocOrgModel model(s->dm);
    model.load(Trade, -1);
    // The model's check refuses an organisation without a name. The row's tag keeps the names
    // apart, since each row saves one more organisation into the shared database.
    model.setHeaderValue(docorgtext::OrgName, Value(QStringLiteral("Список ") + QTest::currentDataTag()));
    ClientDataSet& ds = model.list(which);
    const QString field = which == List::Banks ? docorgtext::Bank : docorgtext::Val;
    const QString flag = which == List::Banks ? docorgtext::DefBank : docorgtext::DefDet;
    // Skipping empty parts makes the empty step text of the first row mean no steps at all.
    for (QString step : steps.split(' ', Qt::SkipEmptyParts)) {
        const bool append = step.startsWith('+');
        const bool isDefault = step.endsWith('*');
        // Cuts off the sign and, if present, the star: "+C*" has 3 characters, so 3 - 1 - 1 = 1 is
        // taken from index 1, giving "C".
        const QString name = step.mid(1, step.size() - 1 - (isDefault ? 1 : 0));
        // An edit applies to the current row, so the row has to be found before currentBank or
        // currentDetail reads it and the put writes it back.
        if (!append)
            QVERIFY(ds.locate(field, Value(name)));
        if (which == List::Banks) {
            BankEntry e = append ? model.newBank() : model.currentBank();
            e.Bank = name;
            e.BIK = QStringLiteral("044525225");
            e.isDefault = isDefault;
            model.putBank(append, e);
        } else {
            DetailEntry e = append ? model.newDetail(which) : model.currentDetail(which);
            e.Val = which == List::VatRates ? Value(QString(name).replace(',', '.').toDouble()) : Value(name);
            e.isDefault = isDefault;
            model.putDetail(which, append, e);
        }
    }
    QCOMPARE(listed(ds, field, flag), expected);
    QCOMPARE(which == List::Banks ? model.newBank().isDefault : model.newDetail(which).isDefault, offered);

    // The server stores the lists as the editor shows them.
    model.save();
    QVERIFY(model.id() > 0);
    // A second model reads the organisation back from the server, so the comparison does not rest
    // on what the first one still holds in memory.
    DocOrgModel again(s->dm);
    again.load(Trade, model.id());
    QCOMPARE(listed(again.list(which), field, flag), expected);
}

// A new organisation needs a name before check passes, and saving it must neither set its own
// DefOrg nor take the mark from the business's existing default.
void tst_DocOrgModels::newOrganisationIsNotTheDefault() {
    auto s = logIn("user");
    DocOrgModel model(s->dm);
    model.load(Trade, -1);
    QCOMPARE(model.check().text, docorgtext::TxtNoName);
    QCOMPARE(model.check().field, docorgtext::OrgName);
    // A name of spaces alone counts as no name.
    model.setHeaderValue(docorgtext::OrgName, Value(QStringLiteral("  ")));
    QVERIFY(!model.check().passed());
    model.setHeaderValue(docorgtext::OrgName, Value(QStringLiteral("ООО «Вторая»")));
    QVERIFY(model.check().passed());
    model.save();
    QCOMPARE(
        stored(
            QStringLiteral("SELECT DefOrg, id_business FROM Doc_Org WHERE id_Doc_Org = %1").arg(model.id())),
        QStringList{"0|1"});
    QCOMPARE(stored(QStringLiteral("SELECT DefOrg FROM Doc_Org WHERE id_Doc_Org = %1").arg(TradeOrg)),
             QStringList{"1"});
}

// The cashiers go last: a refusal there must take back the header, the banks and the rates sent before it,
// and the editor must still hold everything, so that the next OK sends it all again under a new id.
void tst_DocOrgModels::saveFailingAtTheThirdListLeavesNothing() {
    auto s = logIn("user");
    DocOrgModel model(s->dm);
    model.load(Trade, -1);
    model.setHeaderValue(docorgtext::OrgName, Value(QStringLiteral("ООО «Третий список»")));
    BankEntry bank = model.newBank();
    bank.Bank = QStringLiteral("Банк");
    model.putBank(true, bank);
    model.putDetail(List::VatRates, true, {Value(20.0), true});
    model.putDetail(List::Cashiers, true, {Value(QStringLiteral("Отказ")), true});
    // Puts the three row counts into one string, so a row left behind in any of the tables makes
    // the comparison below fail.
    const auto counts = [this] {
        return stored("SELECT (SELECT COUNT(*) FROM Doc_Org), (SELECT COUNT(*) FROM Doc_OrgBank), "
                      "(SELECT COUNT(*) FROM Doc_OrgDet)");
    };
    const QStringList before = counts();
    // Rates and cashiers share Doc_OrgDet, so the trigger tests the value: the rate 20 goes
    // through and only the cashier "Отказ" is stopped, after the earlier parts have been sent.
    m_server->exec("CREATE TRIGGER refuse_cashier BEFORE INSERT ON Doc_OrgDet WHEN NEW.Val = 'Отказ' "
                   "BEGIN SELECT RAISE(ABORT, 'кассир отклонен'); END");
    bool failed = false;
    try {
        model.save();
    } catch (const std::exception&) {
        failed = true;
    }
    // Dropped before the first check, because a failing QVERIFY leaves the test at once and the
    // trigger would stay on the shared server.
    m_server->exec("DROP TRIGGER refuse_cashier");
    QVERIFY(failed);
    QCOMPARE(counts(), before);
    // Still the id of an unsaved organisation, so the next save adds one instead of changing a
    // record that was rolled back.
    QCOMPARE(model.id(), qint64{-1});
    QCOMPARE(listed(model.list(List::Banks), docorgtext::Bank, docorgtext::DefBank), QStringLiteral("Банк*"));
    QCOMPARE(listed(model.list(List::Cashiers), docorgtext::Val, docorgtext::DefDet),
             QStringLiteral("Отказ*"));
    QVERIFY(model.list(List::Banks).fieldByName(docorgtext::OrgKey)->isNull()); // not stamped with a lost id

    model.save();
    QVERIFY(model.id() > 0);
    // One bank, and two details: the rate and the cashier.
    QCOMPARE(stored(QStringLiteral("SELECT (SELECT COUNT(*) FROM Doc_OrgBank WHERE id_Doc_Org = %1), "
                                   "(SELECT COUNT(*) FROM Doc_OrgDet WHERE id_Doc_Org = %1)")
                        .arg(model.id())),
             QStringList{"1|2"});
}

// Takes away the group's right to function 26, so that the server refuses the header itself. The
// error must be the editor's own message, the typed name must stay in the model, and the stored
// name must stay as it was.
void tst_DocOrgModels::refusedHeaderLeavesTheEditorAsItWas() {
    m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Func = 26",
                      {DemoSeed::UserGroupId});
    auto s = logIn("user");
    DocOrgModel model(s->dm);
    model.load(Trade, TradeOrg);
    model.setHeaderValue(docorgtext::OrgName, Value(QStringLiteral("Без права")));
    QString message;
    try {
        model.save();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    // The right is given back before the comparisons, since a failing one would end the test and
    // leave the later tests without it.
    m_server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, 26)",
                      {DemoSeed::UserGroupId, Trade});
    QCOMPARE(message, docorgtext::TxtSavePropsError);
    QCOMPARE(model.headerValue(docorgtext::OrgName).toString(), QStringLiteral("Без права"));
    QCOMPARE(stored(QStringLiteral("SELECT OrgName FROM Doc_Org WHERE id_Doc_Org = %1").arg(TradeOrg)),
             QStringList{"ООО «Торговый дом «Северный»"});
}

void tst_DocOrgModels::listFiltersLocatesAndDeletes() {
    auto s = logIn("user");
    DocOrgModel editor(s->dm);
    editor.load(Trade, -1);
    editor.setHeaderValue(docorgtext::OrgName, Value(QStringLiteral("ооо «строчные»")));
    editor.save();

    DocOrgListModel list(s->dm);
    // Without a business the list is empty, adding is not allowed, and currentId answers -1
    // instead of an id.
    list.load(-1);
    QVERIFY(!list.canAdd());
    QVERIFY(!list.hasRows());
    QCOMPARE(list.currentId(), qint64{-1});

    list.load(Trade);
    QVERIFY(list.canAdd());
    // Taken from the list itself, because the number of organisations depends on which tests have
    // already run.
    const int all = list.rows().recordCount();
    // The filter drops the outer spaces and ignores case, Cyrillic included: " СТРОЧ " finds "ооо
    // «строчные»" by a part of its name.
    list.setNameFilter(QStringLiteral(" СТРОЧ "));
    QCOMPARE(list.rows().recordCount(), 1);
    QCOMPARE(list.currentId(), editor.id());
    list.setNameFilter(QString());
    QCOMPARE(list.rows().recordCount(), all);

    // A failed search returns false and leaves the first row current.
    QVERIFY(!list.locate(9999));
    QCOMPARE(list.rows().recNo(), 1);
    QVERIFY(list.locate(TradeOrg));
    const DocOrgChoice chosen = list.currentChoice();
    QCOMPARE(chosen.id.toInt(), TradeOrg);
    // This INN is larger than 32 bits can hold, so it has to pass through the list as a 64-bit
    // number.
    QCOMPARE(chosen.INN.toInt(), qint64{7715123456});
    QCOMPARE(chosen.OKPD.toString(), QStringLiteral("51.70"));

    QVERIFY(list.locate(editor.id()));
    // Removing goes to the server but leaves the rows on screen untouched; refresh reads them
    // again, and only then is the count one lower.
    list.remove(editor.id());
    QCOMPARE(list.currentId(), editor.id()); // shown until the list is read again
    list.refresh();
    QVERIFY(!list.rows().locate(docorgtext::OrgKey, Value(editor.id())));
    QCOMPARE(list.rows().recordCount(), all - 1);
}

// Unlike the editor, the selector has no separate save: each putBank and removeCurrent reaches the
// database at once. It works on an organisation that already has an id, which is why the editor
// saves one first.
void tst_DocOrgModels::bankSelectorSendsEachChange() {
    auto s = logIn("user");
    DocOrgModel editor(s->dm);
    editor.load(Trade, -1);
    editor.setHeaderValue(docorgtext::OrgName, Value(QStringLiteral("Без банков")));
    editor.save();
    const qint64 org = editor.id();

    OrgBankListModel banks(s->dm);
    banks.load(org);
    QVERIFY(!banks.hasRows());
    BankEntry first = banks.newBank();
    QVERIFY(first.isDefault);
    first.Bank = QStringLiteral("Первый");
    first.BIK = QStringLiteral("044525225");
    first.Acc = QStringLiteral("40702810000000000001");
    first.CorAcc = QStringLiteral("30101810400000000225");
    banks.putBank(true, first);
    // The list now has a row, so this entry is no longer offered as the default.
    BankEntry second = banks.newBank();
    QVERIFY(!second.isDefault);
    second.Bank = QStringLiteral("Второй");
    second.BIK = QStringLiteral("42908612");
    banks.putBank(true, second);
    // Ordered by key, so the rows come in the order they were added. The same query is used again
    // after the later changes.
    const QString table = QStringLiteral("SELECT Bank, BIK, DefBank FROM Doc_OrgBank WHERE id_Doc_Org = %1 "
                                         "ORDER BY id_Doc_OrgBank")
                              .arg(org);
    // The code is stored as a number, so "044525225" loses its leading zero and reads 44525225.
    QCOMPARE(stored(table), (QStringList{"Первый|44525225|1", "Второй|42908612|0"}));

    // The chosen bank gives its four values, default or not.
    const DocOrgBankChoice chosen = banks.currentChoice();
    // The bank added last is the current row, so it is the one chosen although the default is the
    // first.
    QCOMPARE(chosen.Bank.toString(), QStringLiteral("Второй"));
    QCOMPARE(chosen.BIK.toInt(), qint64{42908612});
    // No account was entered for this bank, and the choice passes that on as null.
    QVERIFY(chosen.Acc.isNull());
    // The editor shows the stored code with its leading zero, as the bank's nine digits.
    QCOMPARE(banks.currentBank().BIK, QStringLiteral("042908612"));

    // A BIK that is no whole number changes nothing.
    BankEntry badBik = banks.newBank();
    badBik.Bank = QStringLiteral("Третий");
    badBik.BIK = QStringLiteral("4452x");
    // The code is checked before the list is touched, so the count of two below shows that no
    // half-made third row was left.
    QVERIFY_THROWS_EXCEPTION(Error, banks.putBank(true, badBik));
    QCOMPARE(banks.rows().recordCount(), 2);

    // A refused change stays in the list and goes with the next one.
    m_server->exec("CREATE TRIGGER refuse_bank BEFORE UPDATE ON Doc_OrgBank WHEN NEW.Bank = 'Отказ' "
                   "BEGIN SELECT RAISE(ABORT, 'банк отклонен'); END");
    // Still the second bank: the rejected entry did not move the current row. Renaming it to
    // "Отказ" is what sets off the trigger.
    BankEntry refused = banks.currentBank();
    refused.Bank = QStringLiteral("Отказ");
    QString message;
    try {
        banks.putBank(false, refused);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    m_server->exec("DROP TRIGGER refuse_bank");
    QCOMPARE(message, docorgtext::TxtSaveError);
    // The list holds the new name although the database does not have it yet.
    QCOMPARE(banks.currentBank().Bank, QStringLiteral("Отказ"));
    QCOMPARE(stored(table).size(), 2);

    // Deleting acts on the current row, so the first bank is located before the question is asked.
    QVERIFY(banks.rows().locate(docorgtext::Bank, Value(QStringLiteral("Первый"))));
    QCOMPARE(banks.deleteQuestion(), QStringLiteral("Удалить банк \"Первый\"?"));
    banks.removeCurrent();
    // One request did two things: it deleted the first bank and sent the rename refused earlier.
    // The deleted bank was the default, and the remaining one keeps its 0, so the mark is not
    // passed on.
    QCOMPARE(stored(table), QStringList{"Отказ|42908612|0"});
}

RAVEL_TEST_GUILESS_MAIN(tst_DocOrgModels)

} // namespace tst_docorgmodels

#include "tst_docorgmodels.moc"
