/*
 * Runs each scenario against a fresh test server and logged-in connections, building filter states
 * in memory, saving them and loading them into new states. A filter's content is flattened to a
 * list of strings, so two states compare in one step and a mismatch shows the differing entry.
 * Server rows, list position and error texts are checked beside that. A state must be saved before
 * its id can be loaded elsewhere, and the list shows server changes only after a load or reload.
 */
#include "common/Names.h"
#include "filter/model/UFFilterList.h"
#include "filter/model/UFSavedFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_uffilterlist {

using namespace ravel;
using server::DemoSeed;

// Saved universal filters through the client's model against the test server: written, read back into
// another window's state, copied, listed, found by name, deleted, and kept from every other user.

constexpr int Univ = 1;
// RelOper goes into the relation slot of a condition, PSumm and PComment into the property slot.
// PSumm takes numbers and PComment takes text, which the last test relies on.
constexpr int RelOper = 1;
constexpr int PSumm = 10;
constexpr int PComment = 14;

// One string per condition, in filter order. A condition on PSumm of RelOper starts with "1/10",
// followed by the condition code and both parameters around a bar. The two parameters are put in
// by a single arg call, so a percent marker inside the first value is not replaced by the second.
QStringList conditions(const TTaskMasterClass& t) {
    QStringList out;
    for (int i = 0; i < t.FilterCount(); ++i) {
        const TFilterData& f = *t.GetFilter(i);
        out << QStringLiteral("%1/%2 %3 %4|%5")
                   .arg(f.Target->GetRelID().toInt())
                   .arg(f.Target->GetPropID().toInt())
                   .arg(f.CondCode)
                   .arg(f.Par1, f.GetPar2());
    }
    return out;
}

// The order is fixed: business at index 0, General at 1, then the sets, groupings and aggregates.
// Tests remove entries by index, so a new entry must not shift these. Id and name are left out on
// purpose of comparison: a copy or renamed filter with the same content gives an equal dump.
QStringList dump(const UFFilterState& f) {
    QStringList out{QStringLiteral("BSN %1").arg(f.BusinessID), "G: " + conditions(*f.General).join("; ")};
    for (const auto& s : f.Sets)
        out << "S: " + conditions(*s).join("; ");
    for (const UFGroupRow& g : f.Groups)
        out << QStringLiteral("grp %1/%2/%3").arg(g.id_Rel.toString(), g.id_Obj.toString(), g.id_Prop.toString());
    for (const UFAggRow& a : f.Aggs)
        out << QStringLiteral("agg %1/%2 %3").arg(a.id_Rel.toString(), a.id_Prop.toString(), a.AggCode.toString());
    return out;
}

// Qt Test runs the private slots in declaration order, with init before and cleanup after each
// test. Q_OBJECT in a .cpp needs the generated .moc included at the end.
class tst_UFFilterList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void savedFilterReadsBackIntoAnotherWindow();
    void copySavesAsNew();
    void listLocatesFiltersByNameAndDeletes();
    void refusedDeleteLeavesTheList();
    void anotherUserCannotListOpenChangeOrDelete();
    void storedValuesStayData();

private:
    std::unique_ptr<SocketConnection> login(const QString& user) const;
    // A filter of the trade business: sum at least 100 and a comment holding the text, a set, a grouping
    // and a count.
    qint64 saveFilter(SocketConnection& c, const QString& name, const QString& comment);

    // Declared before the connection, so that default destruction also closes the connection
    // before the server goes.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_admin;
};

// A new server for every test keeps row counts exact, with no filters left from an earlier test.
// If the login gives null, the check fails here and the test body is not run.
void tst_UFFilterList::init() {
    m_server = std::make_unique<test::TestServer>();
    m_admin = login("admin");
    QVERIFY(m_admin);
}

void tst_UFFilterList::cleanup() {
    m_admin.reset();
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_UFFilterList::login(const QString& user) const {
    return m_server->loginFilter(user);
}

// Returns the new filter's id, which the save writes into the state, or -1 when the first
// condition is refused or the save does not report Saved. AddCondition takes the property first
// and the relation last, while the grouping and aggregate rows start with the relation.
qint64 tst_UFFilterList::saveFilter(SocketConnection& c, const QString& name, const QString& comment) {
    UFFilterState f(&c, Univ);
    f.BusinessID = DemoSeed::TradeBusinessId;
    if (!AddCondition(*f.General, Value(PSumm), Value(), Value(RelOper), condcode::GreaterOrEqual, "100", {}))
        return -1;
    f.Sets.push_back(f.NewTask());
    AddCondition(*f.Sets.back(), Value(PComment), Value(), Value(RelOper), condcode::Contains, comment, {});
    f.Groups.append({Value(RelOper), Value(), Value(PComment)});
    f.Aggs.append({Value(RelOper), Value(PSumm), Value(2)});
    if (SaveFilterOnServer(f, name) != UFSaveResult::Saved)
        return -1;
    return f.FilterID;
}

void tst_UFFilterList::savedFilterReadsBackIntoAnotherWindow() {
    UFFilterState f(m_admin.get(), Univ);
    f.BusinessID = DemoSeed::TradeBusinessId;
    QVERIFY(AddCondition(*f.General, Value(PSumm), Value(), Value(RelOper), condcode::Between, "10,5", "200"));
    QVERIFY(AddCondition(*f.General, Value(PComment), Value(), Value(RelOper), condcode::Contains, "' OR 1=1 --", {}));
    // Two sets are added but only the second gets a condition, so Sets[0] stays empty for the
    // check after loading.
    f.Sets.push_back(f.NewTask());
    f.Sets.push_back(f.NewTask());
    QVERIFY(AddCondition(*f.Sets[1], Value(PComment), Value(), Value(RelOper), condcode::Empty, {}, {}));
    f.Groups = {{Value(RelOper), Value(), Value(PComment)}, {Value(RelOper), Value(), Value(PSumm)}};
    f.Aggs = {{Value(RelOper), Value(PSumm), Value(0)}, {Value(RelOper), Value(PSumm), Value(2)}};
    // Set by hand so that the later check proves a successful save clears it.
    f.Modified = true;
    QCOMPARE(SaveFilterOnServer(f, "Проверка"), UFSaveResult::Saved);
    QVERIFY(f.FilterID > 0);
    QVERIFY(!f.Modified);

    UFFilterState other(m_admin.get(), Univ);
    LoadSavedFilter(other, f.FilterID);
    QCOMPARE(other.FilterName, QStringLiteral("Проверка"));
    // The empty first set comes back as no set: only sets with conditions are stored.
    QStringList expected = dump(f);
    expected.removeAt(2);
    QCOMPARE(dump(other), expected);

    // A second save rewrites the same filter.
    other.Groups.removeFirst();
    // The loaded state carries the id, so this save goes over the stored filter. One of two
    // groupings was removed: had the save added rows instead of replacing them, the third state
    // would show more than one.
    QCOMPARE(SaveFilterOnServer(other, "Проверка 2"), UFSaveResult::Saved);
    QCOMPARE(other.FilterID, f.FilterID);
    UFFilterState third(m_admin.get(), Univ);
    LoadSavedFilter(third, f.FilterID);
    QCOMPARE(dump(third), dump(other));
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM FLT_Filter").toInt(), qint64(1));
}

void tst_UFFilterList::copySavesAsNew() {
    const qint64 id = saveFilter(*m_admin, "Оригинал", "сок");
    QVERIFY(id > 0);
    UFFilterState copy(m_admin.get(), Univ);
    LoadSavedFilter(copy, id);
    const QStringList original = dump(copy);
    // The copy flag: the window starts as a new filter with the loaded content.
    copy.FilterID = -1;
    // With the id at -1 the save must create a filter and hand back a different id, leaving the
    // first one's name and content as they were.
    QCOMPARE(SaveFilterOnServer(copy, "Копия"), UFSaveResult::Saved);
    QVERIFY(copy.FilterID > 0 && copy.FilterID != id);
    UFFilterState again(m_admin.get(), Univ);
    LoadSavedFilter(again, id);
    QCOMPARE(again.FilterName, QStringLiteral("Оригинал"));
    QCOMPARE(dump(again), original);
}

void tst_UFFilterList::listLocatesFiltersByNameAndDeletes() {
    const qint64 a = saveFilter(*m_admin, "Альфа", "а");
    const qint64 b = saveFilter(*m_admin, "бета", "б");
    const qint64 c = saveFilter(*m_admin, "Гамма-Бета", "в");
    UFFilterList list(*m_admin, Value(DemoSeed::AdminUserId));
    list.Load();
    QCOMPARE(list.DataSet().recordCount(), 3);
    list.Reload(b);
    QCOMPARE(list.CurrentID(), b);
    // An id that is not in the list moves the cursor to the first filter saved here instead of
    // failing.
    list.Reload(987654);
    QCOMPARE(list.CurrentID(), a);
    QCOMPARE(list.DataSet().fieldByName("BsnName")->asString().isEmpty(), false);

    // Matching ignores case and finds the text anywhere in the name: "бЕта" keeps "бета" and
    // "Гамма-Бета", two of three. The return value is the text in upper case. Blanks alone, as
    // below, bring all three back.
    QCOMPARE(list.SetNameFilter("бЕта"), QStringLiteral("БЕТА"));
    QCOMPARE(list.DataSet().recordCount(), 2);
    list.SetNameFilter("  ");
    QCOMPARE(list.DataSet().recordCount(), 3);
    list.SetNameFilter("ГАММА");
    QCOMPARE(list.CurrentID(), c);

    QVERIFY(list.DeleteCurrent());
    list.SetNameFilter("");
    QCOMPARE(list.DataSet().recordCount(), 2);
    QVERIFY(!list.DataSet().locate("id_Filter", Value(c)));
    // Deleting a filter must take its condition rows along, not just the filter row.
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM FLT_Cond WHERE id_Filter = ?", {Value(c)}).toInt(), qint64(0));
}

void tst_UFFilterList::refusedDeleteLeavesTheList() {
    const qint64 a = saveFilter(*m_admin, "Альфа", "а");
    UFFilterList list(*m_admin, Value(DemoSeed::AdminUserId));
    list.Load();
    // Deleted elsewhere meanwhile: the server refuses, the list stays as read until it is refreshed.
    QCOMPARE(m_admin->call(names::method::FilterDel, {Value(a)}).toInt(), qint64(1));
    // The server call above returned 1 for a deletion done. The list still holds the row, so its
    // own attempt is refused and the cursor stays. After the reload the list is empty, the current
    // id is -1 and deleting returns false.
    QVERIFY(!list.DeleteCurrent());
    QCOMPARE(list.CurrentID(), a);
    list.Reload(a);
    QVERIFY(!list.HasRows());
    QCOMPARE(list.CurrentID(), qint64(-1));
    QVERIFY(!list.DeleteCurrent());
}

void tst_UFFilterList::anotherUserCannotListOpenChangeOrDelete() {
    const qint64 id = saveFilter(*m_admin, "Чужой", "а");
    UFFilterState before(m_admin.get(), Univ);
    LoadSavedFilter(before, id);
    auto user = login("user");
    QVERIFY(user);

    UFFilterList list(*user, Value(DemoSeed::PlainUserId));
    list.Load();
    QVERIFY(!list.HasRows());
    UFFilterList spying(*user, Value(DemoSeed::AdminUserId));
    // Asking for another user's list is an error, not an empty result.
    QVERIFY_THROWS_EXCEPTION(Error, spying.Load());

    UFFilterState f(user.get(), Univ);
    try {
        LoadSavedFilter(f, id);
        // QFAIL leaves the test at once, so the steps below run only if the load threw.
        QFAIL("another user's filter opened");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith("Ошибка при чтении фильтра "), qPrintable(e.message()));
    }
    // Saving over it as if it were his: refused and rolled back.
    f.BusinessID = DemoSeed::TradeBusinessId;
    // The load failed, so the id is set by hand; a state with an existing id is saved over that
    // filter, not as a new one.
    f.FilterID = id;
    QVERIFY(AddCondition(*f.General, Value(PSumm), Value(), Value(RelOper), condcode::Less, "1", {}));
    QCOMPARE(SaveFilterOnServer(f, "Захват"), UFSaveResult::Failed);
    // A failed save must not leave a transaction open on the connection.
    QCOMPARE(user->heldTransactions(), 0);
    QCOMPARE(user->call(names::method::FilterDel, {Value(id)}).toInt(), qint64(-1));

    UFFilterState after(m_admin.get(), Univ);
    LoadSavedFilter(after, id);
    QCOMPARE(after.FilterName, QStringLiteral("Чужой"));
    QCOMPARE(dump(after), dump(before));
}

// A saved value is text: read back, it goes into a search as a literal the server's parser binds, and a
// value that is no number where a number goes is refused by the builder before anything is sent.
void tst_UFFilterList::storedValuesStayData() {
    {
        // The block closes this direct database handle before the server is queried. Operations
        // are seeded before the updates, which need rows 6 and 7. The doubled quote stores one
        // quote, so row 6 holds the searched text and row 7 does not.
        server::Database db;
        db.open(m_server->dbPath());
        DemoSeed::seedCatalogs(db);
        DemoSeed::seedOperations(db);
        db.exec("UPDATE op_Oper2 SET OpComment = 'сок'' OR 1=1 --' WHERE id_Oper = 6;"
                "UPDATE op_Oper2 SET OpComment = 'Скидка' WHERE id_Oper = 7;");
    }
    UFFilterState f(m_admin.get(), Univ);
    f.BusinessID = DemoSeed::TradeBusinessId;
    QVERIFY(AddCondition(*f.General, Value(PComment), Value(), Value(RelOper), condcode::Contains, "' OR 1=1 --", {}));
    f.Sets.push_back(f.NewTask());
    // Saving accepts text in a number condition; the refusal comes only when the query is built.
    QVERIFY(AddCondition(*f.Sets[0], Value(PSumm), Value(), Value(RelOper), condcode::Greater, "1 OR 1=1", {}));
    QCOMPARE(SaveFilterOnServer(f, "Данные"), UFSaveResult::Saved);

    UFFilterState read(m_admin.get(), Univ);
    LoadSavedFilter(read, f.FilterID);
    const TaskQuery q = TaskQueryText(*read.General, nullptr);
    Params params;
    setParam(params, "@id_business", Value(DemoSeed::TradeBusinessId));
    setParam(params, "@SQLText0", Value(q.sql));
    setParam(params, "@FltExtPatam0", q.ext);
    const DataPacket rows = m_admin->openProvider(names::provider::dsGetData2, params);
    QSet<qint64> found;
    const int oper = rows.fieldIndex("id_Oper");
    for (const Row& r : rows.rows)
        found.insert(r.at(oper).toInt());
    // Were the quote to end the literal, OR 1=1 would match other operations too, such as 7.
    // Exactly row 6 shows that the whole text was searched for.
    QCOMPARE(found, QSet<qint64>{6});

    QCOMPARE(read.Sets.size(), size_t(1));
    try {
        TaskQueryText(*read.Sets[0], read.General.get());
        QFAIL("a number condition holding SQL was written");
    } catch (const Error& e) {
        // The error quotes the refused value, so the user can find the condition.
        QVERIFY2(e.message().contains("1 OR 1=1"), qPrintable(e.message()));
    }
}

RAVEL_TEST_GUILESS_MAIN(tst_UFFilterList)

} // namespace tst_uffilterlist

#include "tst_uffilterlist.moc"
