/*
 * Checks three models against a scripted server that hands out prepared rows and answers and
 * records the calls it gets. A test scripts the server first, then loads or fills a model, saves,
 * and compares the recorded method names and arguments with what it expects. The saves here run
 * inside a transaction, so call 0 is BeginTruns, the first real method is call 1, and the last
 * call shows whether the work was committed or rolled back. Loading rows leaves no entry among
 * those calls. Answers are handed out in the order they were scripted, so that order has to follow
 * the order of sending.
 */
#include "catalogs/currencies/model/CrnTexts.h"
#include "catalogs/currencies/model/CurrencyPropModel.h"
#include "catalogs/currencies/model/RateSourceModel.h"
#include "catalogs/currencies/model/RateUpdateModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_currencymodels {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;
namespace provider = ravel::names::provider;

// The currencies' rules that need no database: what the rate update, the currency dialog and the rate
// sources send, and that a refusal stores nothing.
class tst_CurrencyModels : public QObject {
    Q_OBJECT

    // "dsRates2" of a business: id, name, ISO code and the current rate of each currency.
    static DataPacket rates(std::initializer_list<std::tuple<int, const char*, const char*, double>> rows) {
        // Rows are filled by position, so the order of these ten fields must match the order of
        // the values appended below.
        DataPacket p;
        p.fields = {{QStringLiteral("Id_Currency"), FieldType::AutoInc},
                    {QStringLiteral("Name"), FieldType::String},
                    {QStringLiteral("ISOCode"), FieldType::String},
                    {QStringLiteral("NumberCode"), FieldType::String},
                    {QStringLiteral("Value"), FieldType::Integer},
                    {QStringLiteral("Rate"), FieldType::Float},
                    {QStringLiteral("id_URL"), FieldType::Integer},
                    {QStringLiteral("ShortName"), FieldType::String},
                    {QStringLiteral("AvForPay"), FieldType::Boolean},
                    {QStringLiteral("FastAccess"), FieldType::Boolean}};
        // The ISO code is used twice, as ISOCode and as ShortName. The number code stays empty,
        // and the columns a test does not vary get fixed values.
        for (const auto& [id, name, iso, rate] : rows)
            p.rows.append({id, QString::fromUtf8(name), QString::fromUtf8(iso), QString(), 1, rate, 1,
                           QString::fromUtf8(iso), true, true});
        return p;
    }

    // With base set, the packet holds one base currency of business 2. Without it the packet has
    // fields but no row, which is what the model meets when it opens a new currency.
    static DataPacket currencyRecord(bool base) {
        DataPacket p;
        p.fields = {{QStringLiteral("Id_Currency"), FieldType::AutoInc},
                    {QStringLiteral("Name"), FieldType::String},
                    {QStringLiteral("ShortName"), FieldType::String},
                    {QStringLiteral("ISOCode"), FieldType::String},
                    {QStringLiteral("NumberCode"), FieldType::String},
                    {QStringLiteral("FastAccess"), FieldType::Boolean},
                    {QStringLiteral("Value"), FieldType::Integer},
                    {QStringLiteral("Rate"), FieldType::Float},
                    {QStringLiteral("AvForPay"), FieldType::Boolean},
                    {QStringLiteral("Id_URL"), FieldType::Integer},
                    {QStringLiteral("Base"), FieldType::Boolean},
                    {QStringLiteral("URLName"), FieldType::String},
                    {QStringLiteral("id_Bsn"), FieldType::Integer},
                    {QStringLiteral("DocCurPartName"), FieldType::String}};
        // The row gives a rate of 1.0 and no source id, so a Null rate in the saved call can only
        // come from the model and not from the data.
        if (base)
            p.rows.append({1, QStringLiteral("Рубль"), QStringLiteral("руб"), QStringLiteral("RUB"),
                           QStringLiteral("643"), true, 1, 1.0, true, Value(), true, QString(), 2,
                           QStringLiteral("коп")});
        return p;
    }

    // A source list with its fields but no rows: loading the currency dialog asks for the list,
    // and these tests need nothing from it.
    static DataPacket sources() {
        DataPacket p;
        p.fields = {{QStringLiteral("Id_URL"), FieldType::Integer},
                    {QStringLiteral("Name"), FieldType::String}};
        return p;
    }

private Q_SLOTS:
    // Qt Test runs init() before each test function and each data row, so scripted answers and
    // recorded calls never carry over from one case to the next.
    void init() {
        m_scripted = std::make_unique<ScriptedSession>(7);
    }

    // One refused rate stores none of them: the rates sent before it are rolled back, the user is told
    // which currency, and the rows after it are not sent.
    void refusedRateRollsEveryRateBack() {
        // The rows keep this order in the model, and the indexes 0 to 3 below rely on it.
        m_scripted->server.rows(provider::dsRates2, rates({{2, "Доллар США", "USD", 90.0},
                                                  {3, "Евро", "EUR", 98.0},
                                                  {4, "Юань", "CNY", 12.5},
                                                  {5, "Фунт", "GBP", 115.0}}));
        RateUpdateModel model(m_scripted->session);
        model.load(Value(2));
        QCOMPARE(model.rowCount(), 4);
        model.row(0).Checked = true;
        model.row(0).NewRate = 91.5;
        // Ticked with the rate it already has: nothing to send.
        model.row(1).Checked = true;
        // The rate equals the loaded 98.0, so the tick alone must not cause a call.
        model.row(1).NewRate = 98.0;
        model.row(2).Checked = true;
        model.row(2).NewRate = 12.7;
        model.row(3).Checked = true;
        model.row(3).NewRate = 116.0;
        QVERIFY(model.anyToSave());
        // The euro is skipped, so the first answer goes to the dollar and the second, a refusal,
        // to the yuan. The pound has no answer scripted because it must not be reached.
        m_scripted->server.answer(method::CurrencyEditRate, 1);
        m_scripted->server.answer(method::CurrencyEditRate, 0);
        QVERIFY(!model.save(Value(2)));
        // The failed row is an index into the model's rows, not into the rates sent: the yuan is
        // the second rate sent but row 2.
        QCOMPARE(model.failedRow(), 2);
        QCOMPARE(model.error(), crn::TxtRateRefused.arg(QStringLiteral("Юань")));
        QCOMPARE(m_scripted->server.methods(),
                 (QStringList{QStringLiteral("BeginTruns"), method::CurrencyEditRate,
                              method::CurrencyEditRate, QStringLiteral("RollbackTrans")}));
        // Call 0 opens the transaction, so the dollar's edit is call 1. The currency id and the
        // business are both 2 here, with the new rate between them.
        QCOMPARE(m_scripted->server.calls()[1].args, (QVector<Value>{2, 91.5, 2}));
    }

    // A changed rate counts only when its row is ticked: here 90.0 becomes 91.0 but Checked stays
    // unset, so there is nothing to save.
    void nothingTickedIsNothingToSave() {
        m_scripted->server.rows(provider::dsRates2, rates({{2, "Доллар США", "USD", 90.0}}));
        RateUpdateModel model(m_scripted->session);
        model.load(Value(2));
        model.row(0).NewRate = 91.0;
        QVERIFY(!model.anyToSave());
        // ISO codes are matched whole, whatever the case and blanks.
        QCOMPARE(model.rowOfISO(QStringLiteral(" usd ")), 0);
        // A part of a code finds nothing, and neither does an empty one; both give -1 instead of a
        // row index.
        QCOMPARE(model.rowOfISO(QStringLiteral("US")), -1);
        QCOMPARE(model.rowOfISO(QString()), -1);
    }

    // The flags go as the user set them, and the base currency sends no rate of its own.
    void currencySaveSendsTheRecord() {
        // Both row sets must be scripted before load(), which reads the source list as well as the
        // currency itself.
        m_scripted->server.rows(provider::dsURLList, sources());
        m_scripted->server.rows(provider::dsCurProp, currencyRecord(true));
        CurrencyPropModel model(m_scripted->session);
        model.load(1, 2);
        QVERIFY(model.isBase());
        ClientDataSet& rec = model.record();
        // The field is written between edit() and post(), and the change is posted before the
        // model is asked for its change lines or saved.
        rec.edit();
        rec.fieldByName(QStringLiteral("FastAccess"))->setValue(false);
        rec.post();
        // Only FastAccess differs from the loaded row, true against false, so exactly one line is
        // offered for confirmation.
        QCOMPARE(model.changeLines().size(), 1);
        m_scripted->server.answer(method::CurrencyEdit_2, 1);
        QVERIFY(model.save());
        const QVector<Value>& sent = m_scripted->server.calls()[1].args;
        QCOMPARE(sent.size(), 12);
        QCOMPARE(sent[0], Value(1));
        QCOMPARE(sent[5], Value(false));
        // The record holds 1.0, yet the rate goes as Null because the currency is the base one.
        QVERIFY(sent[7].isNull());
        // This is the business given to load().
        QCOMPARE(sent[10], Value(2));
        QCOMPARE(m_scripted->server.methods().last(), QStringLiteral("CommitTrans"));
    }

    // An id of -1 opens a new currency, and the empty packet means that the record's values come
    // from the model's own defaults.
    void refusedNewCurrencyStoresNothing() {
        m_scripted->server.rows(provider::dsURLList, sources());
        m_scripted->server.rows(provider::dsCurProp, currencyRecord(false));
        CurrencyPropModel model(m_scripted->session);
        model.load(-1, 3);
        // A new currency is neither fast-access nor payable until the user says so, and has no changes
        // to confirm.
        QCOMPARE(model.record().fieldByName(QStringLiteral("AvForPay"))->value(), Value(false));
        // The business passed to load() is written into the new record, since no stored row could
        // supply it.
        QCOMPARE(model.record().fieldByName(QStringLiteral("id_Bsn"))->value(), Value(3));
        QVERIFY(model.changeLines().isEmpty());
        // An add answers with an id, so -1 is the refusal. It must end in a rollback and leave the
        // model's id at -1.
        m_scripted->server.answer(method::CurrencyAdd_2, -1);
        QVERIFY(!model.save());
        QCOMPARE(model.id(), qint64(-1));
        QCOMPARE(m_scripted->server.methods(),
                 (QStringList{QStringLiteral("BeginTruns"), method::CurrencyAdd_2,
                              QStringLiteral("RollbackTrans")}));
    }

    // An add answers the new id, which the source takes over (8 here), or -1 when refused. An edit
    // answers 1 or 0, and the source keeps id 5 either way.
    void rateSourceSave_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<Value>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("idAfter");
        QTest::newRow("added") << -1 << Value(8) << true << 8;
        QTest::newRow("add refused") << -1 << Value(-1) << false << -1;
        QTest::newRow("edited") << 5 << Value(1) << true << 5;
        QTest::newRow("edit refused") << 5 << Value(0) << false << 5;
    }
    void rateSourceSave() {
        QFETCH(int, id);
        QFETCH(Value, answer);
        QFETCH(bool, saved);
        QFETCH(int, idAfter);
        // An id of -1 selects the add method; another id selects the edit.
        const QString sentMethod = id == -1 ? QString(method::Crn_URLAdd) : QString(method::Crn_URLEdit);
        m_scripted->server.answer(sentMethod, answer);
        RateSourceModel model(m_scripted->session);
        // The source is not const because save() writes the new id into it after a successful add.
        RateSource source{
            id, QStringLiteral("ЦБ"), QStringLiteral("http://cbr/*dd.*mm.*yyyy"), 2, {1, 2, 3, 4, 5}};
        QCOMPARE(model.save(source), saved);
        QCOMPARE(source.id, idAfter);
        QCOMPARE(m_scripted->server.methods(),
                 (QStringList{QStringLiteral("BeginTruns"), sentMethod,
                              saved ? QStringLiteral("CommitTrans") : QStringLiteral("RollbackTrans")}));
        // The five numbers of the nested list are sent as separate arguments after the 2. An edit
        // puts the id in front, making nine arguments, while an add sends eight and no id.
        QVector<Value> args{
            QStringLiteral("ЦБ"), QStringLiteral("http://cbr/*dd.*mm.*yyyy"), 2, 1, 2, 3, 4, 5};
        if (id != -1)
            args.prepend(id);
        QCOMPARE(m_scripted->server.calls()[1].args, args);
    }

private:
    // Held by pointer so that init() can replace the whole session. The models are locals of the
    // tests and are gone before that happens.
    std::unique_ptr<ScriptedSession> m_scripted;
};

// The class is declared in a .cpp, so the moc output included below is needed for its Q_OBJECT
// code.
RAVEL_TEST_GUILESS_MAIN(tst_CurrencyModels)

} // namespace tst_currencymodels

#include "tst_currencymodels.moc"
