#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/costing/categories/CostCatSeed.h"
#include "tests/support/ServerCalls.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_crep_server {

using namespace ravel;
using namespace ravel::server;
using test::CostCatSeed;

constexpr qint64 FirstReport = 1;
constexpr qint64 CostReport = 3;

// The cost-category reports over a real socket: which category an operation falls into, the report rows
// of both versions with their sums, the operations behind a row, the checks of category writes, and the
// two reports' rights. One server for the class; each case writes its own categories and operations.
class tst_CRepServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void classification_data();
    void classification();
    void secondVersionSumsBranchesAndSummaries();
    void detailListsExactlyTheOperationsBehindARow_data();
    void detailListsExactlyTheOperationsBehindARow();
    void firstVersionPaymentsWithDollarRate();
    void addedCategoryIsReadBack();
    void refusedWrites_data();
    void refusedWrites();
    void categoryCannotBecomeItsOwnAncestor();
    void deletionTakesTheBranchAndItsValues();
    void rights_data();
    void rights();

private:
    SocketConnection& login(const QString& name);
    void open(ClientDataSet& ds, SocketConnection& c, const QLatin1StringView& provider,
              const QVector<std::pair<QString, Value>>& params);
    void openReport(ClientDataSet& ds, SocketConnection& c, qint64 report, const Value& v, const Value& x);
    QStringList rows(ClientDataSet& ds, const QStringList& fields);
    Value who(const QString& name) const;

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<CostCatSeed> m_seed;
    test::Logins m_conns;
    qint64 m_a = 0, m_b = 0, m_second = 0, m_f1 = 0, m_f2 = 0, m_u1 = 0, m_u2 = 0, m_foreign = 0;
};

// The first row error of the last apply.
QString applyError(const ClientDataSet& ds) {
    const ApplyResult& r = ds.lastApplyResult();
    return r.errors.isEmpty() ? QString() : r.errors.first().message;
}

void tst_CRepServer::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    m_seed = std::make_unique<CostCatSeed>(m_server->dbPath());
    m_a = m_seed->counterparty(QStringLiteral("Поставщик А"));
    m_b = m_seed->counterparty(QStringLiteral("Поставщик Б"));
    m_second = m_seed->account(QStringLiteral("Расчетный счет"));
    m_f1 = m_seed->formalDistrib(QStringLiteral("Аренда"));
    m_f2 = m_seed->formalDistrib(QStringLiteral("Связь"));
    m_u1 = m_seed->funcDistrib(QStringLiteral("Цех"));
    m_u2 = m_seed->funcDistrib(QStringLiteral("Офис"));
    m_foreign = m_seed->db
                    .scalar(QStringLiteral("SELECT MIN(id_ContrAgent) FROM CA_ContrAgent WHERE "
                                           "id_business <> ?"),
                            {names::id::CostingBusiness})
                    .toInt();
}

void tst_CRepServer::init() {
    m_seed->clear();
}

void tst_CRepServer::cleanup() {
    m_conns.clear();
}

void tst_CRepServer::cleanupTestCase() {
    m_conns.clear();
    m_seed.reset();
    m_server.reset();
}

SocketConnection& tst_CRepServer::login(const QString& name) {
    return m_conns.login(*m_server, name);
}

void tst_CRepServer::open(ClientDataSet& ds, SocketConnection& c, const QLatin1StringView& provider,
                          const QVector<std::pair<QString, Value>>& params) {
    test::openProvider(ds, c, provider, params);
}

void tst_CRepServer::openReport(ClientDataSet& ds, SocketConnection& c, qint64 report, const Value& v,
                                const Value& x) {
    open(ds, c, names::provider::dsCRep,
         {{QStringLiteral("@DateFrom"), Value(DateTime{test::costDay(1, 0)})},
          {QStringLiteral("@DateTo"), Value(DateTime{test::costDay(31, 0)}.dayEnd())},
          {QStringLiteral("@id_Rep"), Value(report)},
          {QStringLiteral("@V"), v},
          {QStringLiteral("@id_X"), x}});
}

QStringList tst_CRepServer::rows(ClientDataSet& ds, const QStringList& fields) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList cells;
        for (const QString& f : fields) {
            const Value v = ds.fieldByName(f)->value();
            cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

// The names the tables use for the fixture's objects.
Value tst_CRepServer::who(const QString& name) const {
    const QHash<QString, qint64> ids{{"A", m_a},   {"B", m_b},     {"second", m_second},
                                     {"F1", m_f1}, {"F2", m_f2},   {"U1", m_u1},
                                     {"U2", m_u2}, {"-F1", -m_f1}, {"-U1", -m_u1}};
    return name.isEmpty() ? Value() : Value(ids.value(name));
}

void tst_CRepServer::classification_data() {
    // categories: "Name[<Parent] key=value ..." separated by ";" ("~" a blank): ord, kind, ca, ext, acc,
    // formal, func on the category; fext, fca, fkind each a value row; rep the report (3 when absent).
    // operation: kind, in, ca, acc, formal, func, comment. Expected: the category, -1000 or -11.
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kind matches") << "Платежи kind=2"
                                  << "kind=2"
                                  << "Платежи";
    QTest::newRow("other kind") << "Платежи kind=2"
                                << "kind=3"
                                << "-1000";
    QTest::newRow("counterparty") << "Поставщик ca=A"
                                  << "ca=A"
                                  << "Поставщик";
    QTest::newRow("other counterparty") << "Поставщик ca=A"
                                        << "ca=B"
                                        << "-1000";
    QTest::newRow("text is a folded substring") << "Клей ext=КЛЕЙ"
                                                << "comment=оплата~за~клей~ПВА"
                                                << "Клей";
    QTest::newRow("text blanks around ignored") << "Клей ext=~клей~"
                                                << "comment=Клейстер"
                                                << "Клей";
    QTest::newRow("text not contained") << "Клей ext=клей"
                                        << "comment=оплата~за~кле"
                                        << "-1000";
    QTest::newRow("text with quotes is only text") << "Хитрый ext=%'~OR~1=1~--"
                                                   << "comment=ничего"
                                                   << "-1000";
    QTest::newRow("text with quotes found literally") << "Хитрый ext=%'~OR~1=1~--"
                                                      << "comment=x~%'~or~1=1~--~y"
                                                      << "Хитрый";
    QTest::newRow("text after a false start") << "Клей ext=ааб"
                                              << "comment=аааб"
                                              << "Клей";
    QTest::newRow("text inside a longer one's prefix") << "Внутри ord=1 ext=бв;Снаружи ord=2 ext=абвг"
                                                       << "comment=xабвy"
                                                       << "Внутри";
    QTest::newRow("one text, the first whose kind holds")
        << "Платежи ord=1 kind=2 ext=5;Зачеты ord=2 kind=4 ext=5"
        << "kind=4 comment=№~15"
        << "Зачеты";
    QTest::newRow("text upper-cased to two letters") << "Улица ext=strasse"
                                                     << "comment=Hauptstraße~1"
                                                     << "Улица";
    QTest::newRow("account") << "Счет acc=second"
                             << "acc=second"
                             << "Счет";
    QTest::newRow("other account") << "Счет acc=second"
                                   << ""
                                   << "-1000";
    QTest::newRow("formal =") << "Аренда formal=F1"
                              << "formal=F1"
                              << "Аренда";
    QTest::newRow("formal = other") << "Аренда formal=F1"
                                    << "formal=F2"
                                    << "-1000";
    QTest::newRow("formal <> other") << "НеАренда formal=-F1"
                                     << "formal=F2"
                                     << "НеАренда";
    QTest::newRow("formal <> none") << "НеАренда formal=-F1"
                                    << ""
                                    << "НеАренда";
    QTest::newRow("formal <> same") << "НеАренда formal=-F1"
                                    << "formal=F1"
                                    << "-1000";
    QTest::newRow("functional =") << "Цех func=U1"
                                  << "func=U1"
                                  << "Цех";
    QTest::newRow("functional <> same") << "НеЦех func=-U1"
                                        << "func=U1"
                                        << "-1000";
    QTest::newRow("every condition must hold") << "Смесь ca=A kind=3"
                                               << "ca=A kind=2"
                                               << "-1000";
    QTest::newRow("all conditions hold") << "Смесь ca=A kind=3 formal=-F1"
                                         << "ca=A kind=3 formal=F2"
                                         << "Смесь";
    QTest::newRow("first by OrdNum") << "Второй ord=2 ca=A;Первый ord=1 ca=A"
                                     << "ca=A"
                                     << "Первый";
    QTest::newRow("OrdNum before Null") << "Без ca=A;С ord=5 ca=A"
                                        << "ca=A"
                                        << "С";
    QTest::newRow("subcategory before its parent") << "Родитель ca=A;Дочерний<Родитель ca=A"
                                                   << "ca=A"
                                                   << "Дочерний";
    QTest::newRow("an earlier branch first") << "Родитель ord=2 ca=A;Дочерний<Родитель ca=A;Другой ord=1 ca=A"
                                             << "ca=A"
                                             << "Другой";
    QTest::newRow("deep subcategory") << "Р ca=A;Д<Р;В<Д ext=лак"
                                      << "ca=A comment=лак"
                                      << "В";
    QTest::newRow("a value row") << "Значения fext=клей fext=лак"
                                 << "comment=банка~лака"
                                 << "Значения";
    QTest::newRow("a value row's counterparty") << "Значения fca=B"
                                                << "ca=B"
                                                << "Значения";
    QTest::newRow("a value row's kind and text") << "Значения fkind=3"
                                                 << "kind=3"
                                                 << "Значения";
    QTest::newRow("a heading alone takes nothing") << "Заголовок"
                                                   << "ca=A comment=что~угодно"
                                                   << "-1000";
    QTest::newRow("another report's category") << "Чужой rep=2 ca=A"
                                               << "ca=A"
                                               << "-1000";
    QTest::newRow("rate difference is no category") << "Все ca=A"
                                                    << "kind=-1 ca=A in=1"
                                                    << "-11";
    QTest::newRow("no categories") << ""
                                   << "ca=A"
                                   << "-1000";
}

void tst_CRepServer::classification() {
    QFETCH(QString, categories);
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    QHash<QString, qint64> ids;
    QHash<qint64, QString> names;
    for (const QString& spec : categories.split(';', Qt::SkipEmptyParts)) {
        QStringList parts = spec.split(' ', Qt::SkipEmptyParts);
        QString name = parts.takeFirst();
        qint64 parent = 0;
        if (name.contains('<')) {
            parent = ids.value(name.section('<', 1));
            name = name.section('<', 0, 0);
        }
        qint64 report = CostReport;
        CostCatSeed::Settings own{{QStringLiteral("GrpOper"), Value(1)}};
        std::vector<CostCatSeed::Settings> values;
        for (const QString& p : parts) {
            const QString key = p.section('=', 0, 0);
            const QString value = p.section('=', 1).replace('~', ' ');
            if (key == "rep")
                report = value.toInt();
            else if (key == "ord")
                own.push_back({"OrdNum", Value(value.toInt())});
            else if (key == "kind")
                own.push_back({"F_OperVid", Value(value)});
            else if (key == "ca")
                own.push_back({"F_id_ContrAgent", Value(who(value).toString())});
            else if (key == "ext")
                own.push_back({"ExtStr", Value(value)});
            else if (key == "acc")
                own.push_back({"id_Acc", who(value)});
            else if (key == "formal")
                own.push_back({"id_FormalDistrib", who(value)});
            else if (key == "func")
                own.push_back({"id_FuncDistrib", who(value)});
            else if (key == "fext")
                values.push_back({{"ExtStr", Value(value)}});
            else if (key == "fca")
                values.push_back({{"F_id_ContrAgent", Value(who(value).toString())}});
            else if (key == "fkind")
                values.push_back({{"F_OperVid", Value(value)}});
        }
        const qint64 id = m_seed->category(report, name, parent, own);
        for (const CostCatSeed::Settings& v : values)
            m_seed->value(id, v);
        ids.insert(name, id);
        names.insert(id, name);
    }
    CostCatSeed::Oper op;
    for (const QString& p : operation.split(' ', Qt::SkipEmptyParts)) {
        const QString key = p.section('=', 0, 0);
        const QString value = p.section('=', 1).replace('~', ' ');
        if (key == "kind")
            op.kind = value.toInt();
        else if (key == "in")
            op.in = value == "1";
        else if (key == "ca")
            op.counterparty = who(value);
        else if (key == "acc")
            op.account = who(value);
        else if (key == "formal")
            op.formal = who(value);
        else if (key == "func")
            op.functional = who(value);
        else if (key == "comment")
            op.comment = value;
    }
    const qint64 oper = m_seed->operation(op);

    SocketConnection& c = login(QStringLiteral("admin"));
    ClientDataSet ds;
    openReport(ds, c, CostReport, Value(2), Value(-1));
    QStringList found;
    for (ds.first(); !ds.eof(); ds.next()) {
        const int kind = ds.fieldByName("XXX")->value().toInt();
        const qint64 cat = ds.fieldByName("id_Cat")->value().toInt();
        if (kind == 1) {
            QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), oper);
            found << names.value(cat);
        } else if (kind == 2) {
            found << (cat == -12 ? QStringLiteral("-1000") : QString::number(cat));
        }
    }
    QCOMPARE(found, QStringList{expected});
}

void tst_CRepServer::secondVersionSumsBranchesAndSummaries() {
    const qint64 top = m_seed->category(CostReport, QStringLiteral("Цех"), 0,
                                        {{"APlan_m4", Value(5000000)}, {"OrdNum", Value(1)}});
    const qint64 a = m_seed->category(CostReport, QStringLiteral("Аренда"), top,
                                      {{"F_id_ContrAgent", Value(QString::number(m_a))},
                                       {"APlan_m4", Value(1000000)},
                                       {"OrdNum", Value(1)}});
    m_seed->category(CostReport, QStringLiteral("Лак"), top,
                     {{"ExtStr", Value("лак")}, {"OrdNum", Value(2)}});
    m_seed->category(CostReport, QStringLiteral("Пустой"), 0, {{"ExtStr", Value("никогда")}});
    m_seed->operation({.sum = 1000, .counterparty = Value(m_a)});
    m_seed->operation({.in = true, .sum = 300, .counterparty = Value(m_a)});
    m_seed->operation({.sum = 50, .comment = QStringLiteral("лак")});
    m_seed->operation({.sum = 7, .comment = QStringLiteral("прочее")});
    m_seed->operation({.kind = -1, .in = true, .sum = 2});
    // Outside the period and deleted: not counted.
    m_seed->operation({.sum = 999, .date = test::costDay(1, 0) - 1, .counterparty = Value(m_a)});
    const qint64 gone = m_seed->operation({.sum = 888, .counterparty = Value(m_a)});
    m_seed->db.execute(QStringLiteral("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = ?"), {gone});
    // A ware operation is no cost of these reports.
    m_seed->operation({.kind = 1, .sum = 555, .counterparty = Value(m_a)});

    SocketConnection& c = login(QStringLiteral("admin"));
    ClientDataSet ds;
    openReport(ds, c, CostReport, Value(2), Value(-1));
    QCOMPARE(rows(ds, {"ID", "PID", "ALevel", "XXX", "id_Cat", "Name", "S_IN", "S_OUT", "APlan"}),
             (QStringList{QStringLiteral("1|-|0|0|%1|Цех|300|1050|600").arg(top),
                          QStringLiteral("2|1|1|0|%1|Аренда|300|1000|100").arg(a),
                          QStringLiteral("3|1|1|0|%1|Лак|0|50|-").arg(a + 1),
                          QStringLiteral("4|-|0|0|%1|Пустой|0|0|-").arg(a + 2),
                          QStringLiteral("5|-|0|2|-11|Курсовые разницы|2|0|-"),
                          QStringLiteral("6|-|0|2|-12|Не определенные операции|0|7|-")}));
    // The settings travel with the category row.
    ds.first();
    ds.next();
    QCOMPARE(ds.fieldByName("F_id_ContrAgent")->value().toString(), QString::number(m_a));
    QCOMPARE(ds.fieldByName("OrdNum")->value().toInt(), 1);
}

void tst_CRepServer::detailListsExactlyTheOperationsBehindARow_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("expected"); // comment|S_IN|S_OUT
    QTest::newRow("a category") << "Аренда" << QStringList{"аренда март|0|1000", "возврат аренды|300|0"};
    QTest::newRow("a parent takes its branch")
        << "Цех" << QStringList{"аренда март|0|1000", "возврат аренды|300|0", "лак|0|50"};
    QTest::newRow("no category") << "-1000" << QStringList{"прочее|0|7"};
    QTest::newRow("the undetermined row") << "-12" << QStringList{"прочее|0|7"};
    QTest::newRow("rate differences") << "-11" << QStringList{"курсовая|2|0"};
    QTest::newRow("every classified operation")
        << "-13" << QStringList{"аренда март|0|1000", "возврат аренды|300|0", "лак|0|50", "прочее|0|7"};
}

void tst_CRepServer::detailListsExactlyTheOperationsBehindARow() {
    QFETCH(QString, row);
    QFETCH(QStringList, expected);
    const qint64 top = m_seed->category(CostReport, QStringLiteral("Цех"));
    const qint64 a = m_seed->category(CostReport, QStringLiteral("Аренда"), top,
                                      {{"F_id_ContrAgent", Value(QString::number(m_a))}});
    m_seed->category(CostReport, QStringLiteral("Лак"), top, {{"ExtStr", Value("лак")}});
    m_seed->operation({.sum = 1000,
                       .date = test::costDay(10),
                       .counterparty = Value(m_a),
                       .comment = QStringLiteral("аренда март")});
    m_seed->operation({.in = true,
                       .sum = 300,
                       .date = test::costDay(11),
                       .counterparty = Value(m_a),
                       .comment = QStringLiteral("возврат аренды")});
    m_seed->operation({.sum = 50, .date = test::costDay(12), .comment = QStringLiteral("лак")});
    m_seed->operation({.sum = 7, .date = test::costDay(13), .comment = QStringLiteral("прочее")});
    m_seed->operation(
        {.kind = -1, .in = true, .sum = 2, .date = test::costDay(14), .comment = QStringLiteral("курсовая")});
    const qint64 x = row == "Аренда" ? a : row == "Цех" ? top : row.toInt();

    SocketConnection& c = login(QStringLiteral("admin"));
    ClientDataSet ds;
    openReport(ds, c, CostReport, Value(2), Value(x));
    QCOMPARE(rows(ds, {"OpComment", "S_IN", "S_OUT"}), expected);
    // The archive row's own columns come along for the detail window's grid.
    QVERIFY(ds.fieldIndex(QStringLiteral("OperNum")) >= 0);
}

void tst_CRepServer::firstVersionPaymentsWithDollarRate() {
    const qint64 rent = m_seed->category(FirstReport, QStringLiteral("Аренда"));
    m_seed->value(rent, {{"ExtStr", Value("аренда")}});
    m_seed->value(rent, {{"ExtStr", Value("офис")}});
    const qint64 other = m_seed->category(FirstReport, QStringLiteral("Прочее"));
    m_seed->value(other, {{"ExtStr", Value("никогда")}});
    // The value of the second version's report is not the first version's.
    m_seed->category(CostReport, QStringLiteral("Чужой"), 0, {{"ExtStr", Value("аренда")}});
    const qint64 paid = m_seed->operation({.sum = 905,
                                           .date = test::costDay(10),
                                           .counterparty = Value(m_a),
                                           .comment = QStringLiteral("Аренда март")});
    const qint64 back = m_seed->operation(
        {.in = true, .sum = 181, .date = test::costDay(11), .comment = QStringLiteral("за офис")});
    m_seed->operation({.sum = 1, .comment = QStringLiteral("не наше")});

    SocketConnection& c = login(QStringLiteral("admin"));
    ClientDataSet ds;
    openReport(ds, c, FirstReport, Value(), Value());
    const QStringList got =
        rows(ds, {"ID", "PID", "id_Cat", "XXX", "id_Oper", "LS", "SRub", "RateCB", "S_USD"});
    QCOMPARE(got,
             (QStringList{
                 QStringLiteral("1|-|%1|0|-|Аренда|-724|-|-").arg(rent),
                 QStringLiteral("2|1|%1|1|%2|Поставщик А - Аренда март|-905|90.5|-10").arg(rent).arg(paid),
                 QStringLiteral("3|1|%1|1|%2|Касса калькуляции - за офис|181|90.5|2").arg(rent).arg(back),
                 QStringLiteral("4|-|%1|0|-|Прочее|0|-|-").arg(other)}));
    ds.first();
    ds.next();
    QCOMPARE(ds.fieldByName("DateCreate")->value().toDateTime().ms, test::costDay(10));
}

void tst_CRepServer::addedCategoryIsReadBack() {
    SocketConnection& c = login(QStringLiteral("admin"));
    const qint64 parent =
        c.call(names::method::CustRep_CatAdd, {Value(CostReport), Value("Цех"), Value(), Value(), Value(),
                                               Value(), Value(), Value(true), Value(), Value()})
            .toInt();
    QVERIFY(parent > 0);
    const qint64 id =
        c.call(names::method::CustRep_CatAdd,
               {Value(CostReport), Value("  Аренда  "), Value(parent), Value("аренда"), Value(-m_f1),
                Value(m_u1), Value(m_second), Value(true), Value(1234.5), Value(QString::number(m_a))})
            .toInt();
    ClientDataSet ds;
    open(ds, c, names::provider::dsCCP, {{"@id_Cat", Value(id)}});
    QCOMPARE(rows(ds, {"id_Rep", "Name", "PID", "ExtStr", "id_FormalDistrib", "id_FuncDistrib", "id_Acc",
                       "isCat", "APlan", "F_id_ContrAgent"}),
             QStringList{QStringLiteral("3|Аренда|%1|аренда|%2|%3|%4|True|1234.5|%5")
                             .arg(parent)
                             .arg(-m_f1)
                             .arg(m_u1)
                             .arg(m_second)
                             .arg(m_a)});
    // Every category of the report for the picker's tree; -1 alone names none.
    open(ds, c, names::provider::dsCCP, {{"@id_Cat", Value(-1)}, {"@id_Rep", Value(CostReport)}});
    QCOMPARE(ds.recordCount(), 2);
    open(ds, c, names::provider::dsCCP, {{"@id_Cat", Value(-1)}, {"@id_Rep", Value()}});
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(c.call(names::method::CustRep_RepGetProp, {Value(CostReport)}).toString(),
             QStringLiteral("Среднемесячные несырьевые затраты КРОНТ"));
    QCOMPARE(c.call(names::method::CustRep_RepGetProp, {Value(FirstReport)}).toString(),
             QStringLiteral("Отчет по Ворсе"));
}

void tst_CRepServer::refusedWrites_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << "name"
                                << "Не введено название";
    QTest::newRow("counterparty not a number") << "ca text"
                                               << "Контрагент: нужно целое число";
    QTest::newRow("counterparty with a fraction") << "ca fraction"
                                                  << "Контрагент: нужно целое число";
    QTest::newRow("counterparty of another business") << "ca foreign"
                                                      << "не из бизнеса калькуляции";
    QTest::newRow("account of another business") << "account"
                                                 << "Счет с кодом 1 не из бизнеса калькуляции";
    QTest::newRow("unknown report") << "report"
                                    << "Отчет с кодом 77 не существует";
    QTest::newRow("parent of another report") << "parent"
                                              << "не из этого отчета";
    QTest::newRow("value row's counterparty not a number") << "value ca"
                                                           << "Контрагент: нужно целое число";
    QTest::newRow("value row's kind not a number") << "value kind"
                                                   << "Вид операции: нужно целое число";
    QTest::newRow("values of no category") << "value orphan"
                                           << "Раздел с кодом 999999 не существует";
    QTest::newRow("category row changed to blank") << "packet name"
                                                   << "Не введено название";
    QTest::newRow("category row moved to another report") << "packet report"
                                                          << "нельзя изменить";
}

void tst_CRepServer::refusedWrites() {
    QFETCH(QString, what);
    QFETCH(QString, message);
    const qint64 other = m_seed->category(2, QStringLiteral("Чужой"));
    const qint64 own = m_seed->category(CostReport, QStringLiteral("Свой"));
    SocketConnection& c = login(QStringLiteral("admin"));
    QVector<Value> args{Value(CostReport), Value("Раздел"), Value(),     Value(), Value(),
                        Value(),           Value(),         Value(true), Value(), Value()};
    QString error;
    const qint64 before = m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM CustRep_Cat")).toInt();
    try {
        if (what.startsWith("value")) {
            ClientDataSet ds;
            open(ds, c, names::provider::dsCCFlt, {{"@id_Cat", Value(own)}});
            ds.append();
            ds.fieldByName("id_Cat")->setValue(Value(what == "value orphan" ? 999999 : own));
            ds.fieldByName(what == "value kind" ? "F_OperVid" : "F_id_ContrAgent")->setValue(Value("12abc"));
            ds.post();
            if (ds.applyUpdates(0) != 0)
                error = applyError(ds);
        } else if (what.startsWith("packet")) {
            ClientDataSet ds;
            open(ds, c, names::provider::dsCCP, {{"@id_Cat", Value(own)}});
            ds.edit();
            if (what == "packet name")
                ds.fieldByName("Name")->setValue(Value(" "));
            else
                ds.fieldByName("id_Rep")->setValue(Value(2));
            ds.post();
            if (ds.applyUpdates(0) != 0)
                error = applyError(ds);
        } else {
            if (what == "name")
                args[1] = Value("   ");
            else if (what == "ca text")
                args[9] = Value("5; DROP TABLE CustRep_Cat");
            else if (what == "ca fraction")
                args[9] = Value("5.5");
            else if (what == "ca foreign")
                args[9] = Value(QString::number(m_foreign));
            else if (what == "account")
                args[6] = Value(1);
            else if (what == "report")
                args[0] = Value(77);
            else if (what == "parent")
                args[2] = Value(other);
            c.call(names::method::CustRep_CatAdd, args);
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM CustRep_Cat")).toInt(), before);
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM CustRep_Flt")).toInt(), 0);
    QCOMPARE(
        m_server->scalar(QStringLiteral("SELECT Name || id_Rep FROM CustRep_Cat WHERE id_Cat = ?"), {own})
            .toString(),
        QStringLiteral("Свой3"));
}

void tst_CRepServer::categoryCannotBecomeItsOwnAncestor() {
    const qint64 top = m_seed->category(CostReport, QStringLiteral("Верх"));
    const qint64 mid = m_seed->category(CostReport, QStringLiteral("Середина"), top);
    const qint64 low = m_seed->category(CostReport, QStringLiteral("Низ"), mid);
    SocketConnection& c = login(QStringLiteral("admin"));
    for (const qint64 parent : {top, low, mid}) {
        ClientDataSet ds;
        open(ds, c, names::provider::dsCCP, {{"@id_Cat", Value(parent == mid ? mid : top)}});
        ds.edit();
        ds.fieldByName("PID")->setValue(Value(parent));
        ds.post();
        QVERIFY(ds.applyUpdates(0) != 0);
        QVERIFY2(applyError(ds).contains(QStringLiteral("Раздел не может быть вложен в самого себя")),
                 qPrintable(applyError(ds)));
    }
    QVERIFY(m_server->scalar(QStringLiteral("SELECT PID FROM CustRep_Cat WHERE id_Cat = ?"), {top}).isNull());
    // Unhooking and moving elsewhere are allowed.
    ClientDataSet ds;
    open(ds, c, names::provider::dsCCP, {{"@id_Cat", Value(low)}});
    ds.edit();
    ds.fieldByName("PID")->setValue(Value());
    ds.fieldByName("APlan")->setValue(Value(12.34));
    ds.post();
    QCOMPARE(ds.applyUpdates(0), 0);
    QVERIFY(m_server->scalar(QStringLiteral("SELECT PID FROM CustRep_Cat WHERE id_Cat = ?"), {low}).isNull());
    QCOMPARE(
        m_server->scalar(QStringLiteral("SELECT APlan_m4 FROM CustRep_Cat WHERE id_Cat = ?"), {low}).toInt(),
        123400);
}

void tst_CRepServer::deletionTakesTheBranchAndItsValues() {
    const qint64 top = m_seed->category(CostReport, QStringLiteral("Верх"));
    const qint64 mid = m_seed->category(CostReport, QStringLiteral("Середина"), top);
    const qint64 low = m_seed->category(CostReport, QStringLiteral("Низ"), mid);
    const qint64 kept = m_seed->category(CostReport, QStringLiteral("Рядом"));
    m_seed->value(low, {{"ExtStr", Value("x")}});
    m_seed->value(kept, {{"ExtStr", Value("y")}});
    SocketConnection& c = login(QStringLiteral("admin"));
    QCOMPARE(c.call(names::method::CustRep_CatDel, {Value(mid)}).toInt(), 1);
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT group_concat(Name) FROM CustRep_Cat")).toString(),
             QStringLiteral("Верх,Рядом"));
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT group_concat(id_Cat) FROM CustRep_Flt")).toInt(), kept);
    QCOMPARE(c.call(names::method::CustRep_CatDel, {Value(mid)}).toInt(), 0);
    QCOMPARE(c.call(names::method::CustRep_CatDel, {Value("1 OR 1=1")}).toInt(), 0);
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM CustRep_Cat")).toInt(), 2);
}

void tst_CRepServer::rights_data() {
    QTest::addColumn<int>("right"); // 0: neither report's right in the costing business
    QTest::addColumn<bool>("allowed");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("second version's 2004") << int(func::MonthlyCosts) << true;
    QTest::newRow("first version's 2005") << int(func::Report2005) << true;
    QTest::newRow("another report right") << int(func::ShipmentReports) << false;
}

void tst_CRepServer::rights() {
    QFETCH(int, right);
    QFETCH(bool, allowed);
    const qint64 cat = m_seed->category(CostReport, QStringLiteral("Раздел"));
    m_seed->db.execute(QStringLiteral("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Business = ?"),
                       {DemoSeed::UserGroupId, names::id::CostingBusiness});
    // A right in another business does not open the costing business's reports.
    m_seed->db.execute(
        QStringLiteral(
            "INSERT OR IGNORE INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, 1, ?)"),
        {DemoSeed::UserGroupId, func::MonthlyCosts});
    m_seed->db.execute(
        QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
        {DemoSeed::UserGroupId, names::id::CostingBusiness, right ? right : 7});
    SocketConnection& c = login(QStringLiteral("user"));
    const QVector<std::pair<QString, std::function<void()>>> attempts{
        {"dsCRep",
         [&] {
             ClientDataSet ds;
             openReport(ds, c, CostReport, Value(2), Value(-1));
         }},
        {"dsCRep detail",
         [&] {
             ClientDataSet ds;
             openReport(ds, c, CostReport, Value(2), Value(-1000));
         }},
        {"dsCCP",
         [&] {
             ClientDataSet ds;
             open(ds, c, names::provider::dsCCP, {{"@id_Cat", Value(cat)}});
         }},
        {"dsCCFlt",
         [&] {
             ClientDataSet ds;
             open(ds, c, names::provider::dsCCFlt, {{"@id_Cat", Value(cat)}});
         }},
        {"CustRep_RepGetProp", [&] { c.call(names::method::CustRep_RepGetProp, {Value(CostReport)}); }},
        {"CustRep_CatAdd",
         [&] {
             c.call(names::method::CustRep_CatAdd,
                    {Value(CostReport), Value("Новый"), Value(), Value(), Value(), Value(), Value(),
                     Value(true), Value(), Value()});
         }},
        {"CustRep_CatDel", [&] { c.call(names::method::CustRep_CatDel, {Value(cat)}); }},
    };
    for (const auto& [name, attempt] : attempts) {
        bool refused = false;
        try {
            attempt();
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY2(refused != allowed, qPrintable(name));
    }
    m_seed->db.execute(QStringLiteral("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Business = ?"),
                       {DemoSeed::UserGroupId, names::id::CostingBusiness});
}

RAVEL_TEST_MAIN(tst_CRepServer)

} // namespace tst_crep_server

#include "tst_crep_server.moc"
