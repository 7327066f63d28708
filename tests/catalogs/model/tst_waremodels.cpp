#include "catalogs/wares/model/WareCtgPropModel.h"
#include "catalogs/wares/model/WareListModel.h"
#include "catalogs/wares/model/WarePropModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <memory>

namespace tst_waremodels {

using namespace ravel;
using ravel::test::ScriptedConnection;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;
namespace provider = ravel::names::provider;

// The ware catalog's rules that need no database: what the list, the ware and the category send, how the
// answers are read and that a refusal stores nothing.
class tst_WareModels : public QObject {
    Q_OBJECT

    // "dsGoods": the wares of a category, one row per id.
    static DataPacket wares(std::initializer_list<int> ids) {
        DataPacket p;
        p.fields = {{QStringLiteral("id_Goods"), FieldType::AutoInc},
                    {QStringLiteral("Name"), FieldType::String, 255},
                    {QStringLiteral("BarCode"), FieldType::String, 20},
                    {QStringLiteral("Disabled"), FieldType::Boolean}};
        for (int id : ids)
            p.rows.append({id, QStringLiteral("Товар %1").arg(id), QString(), false});
        return p;
    }

    // "dsGoodsProp" of a ware not stored yet.
    static DataPacket noWare() {
        DataPacket p;
        for (const char* f : {"id_Goods", "id_Ctg_Goods", "id_Measure"})
            p.fields.append({QLatin1String(f), FieldType::Integer});
        for (const char* f : {"Name", "ShortName", "BarCode", "MeasureName", "GTD", "Country", "DocNomCode",
                              "DocPriceCode", "DocArt", "DocNumber"})
            p.fields.append({QLatin1String(f), FieldType::String, 255});
        p.fields.append({QStringLiteral("Disabled"), FieldType::Boolean});
        return p;
    }

    // "dsCtgGoodsProp" of a category not stored yet.
    static DataPacket noCategory() {
        DataPacket p;
        for (const char* f : {"id_Ctg_Goods", "id_business", "id_BaseCtg_Goods"})
            p.fields.append({QLatin1String(f), FieldType::Integer});
        for (const char* f : {"Name", "ShortName", "ParentName"})
            p.fields.append({QLatin1String(f), FieldType::String, 255});
        p.fields.append({QStringLiteral("Disabled"), FieldType::Boolean});
        return p;
    }

private Q_SLOTS:
    void init() {
        m_scripted = std::make_unique<ScriptedSession>();
    }

    void codeOfAWare_data();
    void codeOfAWare();
    void codeSearchAsksTheServerFirst();
    void deletionCheck_data();
    void deletionCheck();
    void refusedDeletionKeepsTheList();
    void unverifiedNodeIsNoCategory();
    void refusedWareStoresNothing();
    void newCategoryIsSentInOneTransaction();
    void failedSaveReachesTheCallerAndKeepsItNew_data();
    void failedSaveReachesTheCallerAndKeepsItNew();

private:
    // The arguments of the last call of method; an empty list when it was not called.
    QVector<Value> sent(const QString& method) const {
        const QVector<ScriptedConnection::Call>& calls = m_scripted->server.calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == method)
                return it->args;
        return {};
    }

    std::unique_ptr<ScriptedSession> m_scripted;
};

void tst_WareModels::codeOfAWare_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("server");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("known to the server") << "4600000000011" << qint64(1) << qint64(1);
    QTest::newRow("generated, five digits") << "01-1-00104" << qint64(-1) << qint64(104);
    QTest::newRow("generated above 99999") << "01-1-123456" << qint64(-1) << qint64(123456);
    QTest::newRow("eight characters") << "1-1-0104" << qint64(-1) << qint64(-1);
    QTest::newRow("no hyphen, last five") << "4600000000104" << qint64(-1) << qint64(104);
    QTest::newRow("not a number") << "01-1-00A04" << qint64(-1) << qint64(-1);
}

// Catches the fallback that read only the last five characters of a generated code.
void tst_WareModels::codeOfAWare() {
    QFETCH(QString, code);
    QFETCH(qint64, server);
    QFETCH(qint64, expected);
    QCOMPARE(WareListModel::wareIdOfCode(code, server), expected);
}

// Catches a search that reads the code itself before the server had its say, or sends it altered.
void tst_WareModels::codeSearchAsksTheServerFirst() {
    WareListModel model(m_scripted->session);
    m_scripted->server.answer(method::CheckGoods, 7);
    QCOMPARE(model.wareOfCode(QStringLiteral("01-1-00104")), qint64(7));
    m_scripted->server.answer(method::CheckGoods, -1);
    QCOMPARE(model.wareOfCode(QStringLiteral("01-1-00104")), qint64(104));
    QCOMPARE(m_scripted->server.calls().size(), 2);
    QCOMPARE(sent(method::CheckGoods), QVector<Value>{Value(QStringLiteral("01-1-00104"))});
}

void tst_WareModels::deletionCheck_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("text"); // empty: the ware may go
    QTest::newRow("stock unreadable") << -1 << 0.0 << TxtStockQueryFailed;
    QTest::newRow("goods on hand") << 1 << 5.0 << TxtStockNotZero;
    QTest::newRow("goods owed") << 1 << -0.01 << TxtStockNotZero;
    QTest::newRow("rounding only") << 1 << 0.004 << QString();
    QTest::newRow("nothing") << 1 << 0.0 << QString();
}

// Catches a failed stock query taken for zero stock, rounding taken for goods, and a query for one place
// only.
void tst_WareModels::deletionCheck() {
    QFETCH(int, result);
    QFETCH(double, stock);
    QFETCH(QString, text);
    m_scripted->server.rows(provider::dsGoods, wares({5, 6}));
    WareListModel model(m_scripted->session);
    model.setScope(Value(1), Value(false), Value());
    model.loadWares(Value(6), Value(2), Value(1));
    m_scripted->server.answer(
        method::PL_GetDefPriceGoods, result,
        {Value::unassigned(), Value::unassigned(), Value::unassigned(), Value::unassigned(), stock});
    const ModelCheck check = model.checkDelete();
    QCOMPARE(check.text, text);
    QCOMPARE(check.caption, text.isEmpty() ? QString() : CapCannotDelete);
    QCOMPARE(sent(method::PL_GetDefPriceGoods), (QVector<Value>{6, Value(), Value(), Value(), 0.0}));
}

// Catches a list read again (and its place lost) after the server kept the ware.
void tst_WareModels::refusedDeletionKeepsTheList() {
    m_scripted->server.rows(provider::dsGoods, wares({5, 6, 7}));
    WareListModel model(m_scripted->session);
    model.loadWares(Value(6), Value(2), Value(1));
    m_scripted->server.answer(method::PL_GoodsDel, 0);
    QVERIFY(!model.deleteWare());
    QCOMPARE(m_scripted->server.opened().size(), 1);
    QCOMPARE(model.wareId(), Value(6));

    m_scripted->server.answer(method::PL_GoodsDel, 1);
    m_scripted->server.rows(provider::dsGoods, wares({5, 7}));
    QVERIFY(model.deleteWare());
    QCOMPARE(sent(method::PL_GoodsDel), QVector<Value>{Value(6)});
    QCOMPARE(model.wareId(), Value(7)); // the neighbour takes the deleted ware's place
    QVERIFY(m_scripted->server.exhausted());
}

// Catches the node of unverified wares asked for as a category or stored as one.
void tst_WareModels::unverifiedNodeIsNoCategory() {
    m_scripted->server.rows(provider::dsGoodsProp, noWare());
    WarePropModel ware(m_scripted->session);
    ware.load(Value(names::id::UnverifiedWares), -1, 1);
    QVERIFY(ware.category().isNull());
    QVERIFY(!m_scripted->server.methods().contains(method::CtgByID));

    m_scripted->server.rows(provider::dsCtgGoodsProp, noCategory());
    WareCtgPropModel category(m_scripted->session);
    category.load(-1, 1, Value(names::id::UnverifiedWares));
    QVERIFY(!m_scripted->server.methods().contains(method::CtgByID));
    category.setValues(QStringLiteral("Крупы"), QString(), false);
    m_scripted->server.answer(method::Ctg_GoodsAdd, 12);
    QVERIFY(category.save());
    QVERIFY(sent(method::Ctg_GoodsAdd).value(1).isNull());
    QCOMPARE(sent(method::Ctg_GoodsAdd).value(2), Value(QStringLiteral("Крупы")));
}

// Catches a refused ware left half stored or taken for a new id.
void tst_WareModels::refusedWareStoresNothing() {
    m_scripted->server.rows(provider::dsGoodsProp, noWare());
    m_scripted->server.answer(method::CtgByID, true,
                     {Value::unassigned(), Value::unassigned(), QStringLiteral("Бакалея")});
    WarePropModel model(m_scripted->session);
    model.load(Value(2), -1, 1);
    QCOMPARE(model.categoryName(), QStringLiteral("Бакалея"));
    WareFields w;
    w.name = QStringLiteral("Пшено");
    model.setFields(w);
    model.setMeasure(Value(3), QStringLiteral("кг"));
    m_scripted->server.answer(method::WareAdd, -1);
    QVERIFY(!model.save());
    QVERIFY(model.isNew());
    QCOMPARE(m_scripted->server.methods().last(), method::RollbackTrans);
    const QVector<Value> ware = sent(method::WareAdd);
    QCOMPARE(ware.size(), 13);
    QCOMPARE(ware[1], Value(2));
    QCOMPARE(ware[2], Value(QStringLiteral("Пшено")));
    QCOMPARE(ware[6], Value(3));
}

// Catches a category sent outside a transaction, with its values out of place, or a refusal kept as saved.
void tst_WareModels::newCategoryIsSentInOneTransaction() {
    m_scripted->server.rows(provider::dsCtgGoodsProp, noCategory());
    m_scripted->server.answer(method::CtgByID, true,
                     {Value::unassigned(), Value::unassigned(), QStringLiteral("Продукты")});
    WareCtgPropModel model(m_scripted->session);
    model.load(-1, 1, Value(4));
    QCOMPARE(model.parentName(), QStringLiteral("Продукты"));
    model.setValues(QStringLiteral("Крупы"), QStringLiteral("Кр"), false);
    m_scripted->server.answer(method::Ctg_GoodsAdd, -1);
    QVERIFY(!model.save());
    QVERIFY(model.isNew());
    QCOMPARE(m_scripted->server.methods().last(), method::RollbackTrans);

    m_scripted->server.answer(method::Ctg_GoodsAdd, 12);
    QVERIFY(model.save());
    QCOMPARE(model.id(), Value(12));
    QCOMPARE(m_scripted->server.methods().mid(m_scripted->server.methods().size() - 3),
             (QStringList{method::BeginTruns, method::Ctg_GoodsAdd, method::CommitTrans}));
    QCOMPARE(sent(method::Ctg_GoodsAdd),
             (QVector<Value>{1, 4, QStringLiteral("Крупы"), QStringLiteral("Кр"), false}));
}

void tst_WareModels::failedSaveReachesTheCallerAndKeepsItNew_data() {
    QTest::addColumn<bool>("category");
    QTest::addColumn<bool>("lost");
    QTest::newRow("ware, the server gone") << false << true;
    QTest::newRow("ware, the commit refused") << false << false;
    QTest::newRow("category, the server gone") << true << true;
    QTest::newRow("category, the commit refused") << true << false;
}

// Would catch an error that stopped a save answered as a plain false (the window then says nothing, or its
// own words for a lost connection), and a new record that keeps the id its rolled-back insert was given.
void tst_WareModels::failedSaveReachesTheCallerAndKeepsItNew() {
    QFETCH(bool, category);
    QFETCH(bool, lost);
    ScriptedConnection& server = m_scripted->server;
    server.answer(method::CtgByID, true, {Value::unassigned(), Value::unassigned(), QStringLiteral("Бакалея")});
    std::unique_ptr<WarePropModel> ware;
    std::unique_ptr<WareCtgPropModel> ctg;
    if (category) {
        server.rows(provider::dsCtgGoodsProp, noCategory());
        ctg = std::make_unique<WareCtgPropModel>(m_scripted->session);
        ctg->load(-1, 1, Value(2));
        ctg->setValues(QStringLiteral("Крупы"), QStringLiteral("Кр"), false);
    } else {
        server.rows(provider::dsGoodsProp, noWare());
        ware = std::make_unique<WarePropModel>(m_scripted->session);
        ware->load(Value(2), -1, 1);
        WareFields w;
        w.name = QStringLiteral("Пшено");
        ware->setFields(w);
    }
    if (lost) {
        server.drop();
    } else {
        server.answer(category ? method::Ctg_GoodsAdd : method::WareAdd, 12);
        server.refuse(method::CommitTrans, QStringLiteral("Сбой записи"));
    }
    QString told;
    try {
        category ? ctg->save() : ware->save();
        QFAIL("the save answered instead of raising");
    } catch (const ConnectionError& e) {
        told = QStringLiteral("lost: ") + e.message();
    } catch (const ServerError& e) {
        told = QStringLiteral("refused: ") + e.message();
    }
    QCOMPARE(told, lost ? QStringLiteral("lost: Соединение с сервером потеряно")
                        : QStringLiteral("refused: Сбой записи"));
    QVERIFY(category ? ctg->isNew() : ware->isNew());
}

RAVEL_TEST_GUILESS_MAIN(tst_WareModels)

} // namespace tst_waremodels

#include "tst_waremodels.moc"
