#include "catalogs/counterparties/TfRepSelector.h"
#include "core/TDM.h"
#include "operations/OperSelectors.h"
#include "operations/TCrnRateSelector.h"
#include "operations/TOperMesSelector.h"
#include "operations/TRepSelector.h"
#include "operations/model/CrnRateModel.h"
#include "operations/model/OperMeasureModel.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_lineselectors {

using namespace ravel;

// The three line selectors over the demo catalogs of the trade business: juice (3) is counted in pieces
// ("шт", no base) or packs ("упак", 10 pieces); sugar (1) in kilograms or grams (0.001 kg). Roubles are the
// base currency, dollars are quoted for 1 unit, tenge for 100 (made available for payments here).
class tst_LineSelectors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void measureChoiceCountsItsBase_data();
    void measureChoiceCountsItsBase();
    void measureDialogReturnsTheChosenRow();
    void ratesPerUnit_data();
    void ratesPerUnit();
    void rateDialogPastesOnlyNumbers_data();
    void rateDialogPastesOnlyNumbers();
    void rateTypedAsNoNumberIsNamed_data();
    void rateTypedAsNoNumberIsNamed();
    void reprDialogReturnsTheChosenRow();

private:
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_LineSelectors::init() {
    m_server = std::make_unique<test::TestServer>();
    test::seedCatalogs(*m_server);
    m_server->exec("UPDATE Crn_Currency SET AvForPay = 1 WHERE ISOCode = 'KZT'");
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
}

void tst_LineSelectors::cleanup() {
    m_dm.reset();
    m_server.reset();
}

void tst_LineSelectors::measureChoiceCountsItsBase_data() {
    QTest::addColumn<qint64>("ware");
    QTest::addColumn<qint64>("measure");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<double>("koef");
    QTest::addColumn<QString>("catalog");
    const QString none;
    QTest::newRow("pack of ten pieces") << 3ll << 100ll << "упак" << 10.0 << none;
    QTest::newRow("piece: no base, 1") << 3ll << 99ll << "шт" << 1.0 << none;
    QTest::newRow("gram of a kilogram") << 1ll << 2ll << "г" << 0.001 << none;
    QTest::newRow("kilogram whose coefficient says otherwise") << 1ll << 1ll << "кг" << 1.0 << none;
    // Counted against the ware's own measure, as the server stores the line.
    const QString inPacks = QStringLiteral("UPDATE PL_Goods SET id_Measure = 100 WHERE id_Goods = 3");
    QTest::newRow("piece of a ware kept in packs") << 3ll << 99ll << "шт" << 0.1 << inPacks;
    QTest::newRow("pack of a ware kept in packs") << 3ll << 100ll << "упак" << 1.0 << inPacks;
}

// Catches a coefficient taken from a measure without a base (it counts 1 whatever it holds), one not
// counted against the ware's own measure, and a cursor not put on the current measure.
void tst_LineSelectors::measureChoiceCountsItsBase() {
    QFETCH(qint64, ware);
    QFETCH(qint64, measure);
    QFETCH(QString, shortName);
    QFETCH(double, koef);
    QFETCH(QString, catalog);
    m_server->exec("UPDATE PL_Measure SET Koef = 5 WHERE id_Measure = 1");
    if (!catalog.isEmpty())
        m_server->exec(catalog);
    OperMeasureModel model(*DM);
    model.open(Value(ware), Value(measure));
    const MeasureChoice c = model.current();
    QCOMPARE(c.id_Measure.toInt(), measure);
    QCOMPARE(c.shortName, shortName);
    QCOMPARE(c.koef, koef);
}

// Catches the dialog handing back another row than the one chosen, and a cancel that changes the caller's
// values.
void tst_LineSelectors::measureDialogReturnsTheChosenRow() {
    Value measure(99);
    QString shortName = "шт";
    double koef = 1;
    {
        ModalScript script;
        script.add([](QDialog& d) {
            auto& dialog = dynamic_cast<TOperMesSelector&>(d);
            QVERIFY(dialog.model().cdsWMes.locate("id_Measure", Value(100)));
            test::child<QPushButton>(&dialog, "btnOk")->click();
        });
        QVERIFY(SelectOperMeasure(nullptr, Value(3), measure, shortName, koef));
    }
    QCOMPARE(measure.toInt(), 100ll);
    QCOMPARE(shortName, QStringLiteral("упак"));
    QCOMPARE(koef, 10.0);
    ModalScript script;
    script.add([](QDialog& d) {
        auto& dialog = dynamic_cast<TOperMesSelector&>(d);
        dialog.model().cdsWMes.locate("id_Measure", Value(99));
        test::child<QPushButton>(&dialog, "btnCancel")->click();
    });
    QVERIFY(!SelectOperMeasure(nullptr, Value(3), measure, shortName, koef));
    QCOMPARE(measure.toInt(), 100ll);
    QCOMPARE(koef, 10.0);
}

void tst_LineSelectors::ratesPerUnit_data() {
    QTest::addColumn<Value>("currency");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("editable");
    QTest::newRow("base currency fixed at 1") << Value(1) << true << 1.0 << false;
    QTest::newRow("dollar") << Value(2) << true << 90.5 << true;
    QTest::newRow("tenge quoted for 100") << Value(4) << true << 0.195 << true;
    QTest::newRow("euro, not for payments: not listed") << Value(3) << false << 0.0 << false;
    QTest::newRow("none") << Value() << false << 0.0 << false;
}

// Catches a rate not divided by its units, an editable base rate and a currency outside the list shown.
void tst_LineSelectors::ratesPerUnit() {
    QFETCH(Value, currency);
    QFETCH(bool, found);
    QFETCH(double, rate);
    QFETCH(bool, editable);
    CrnRateModel model(*DM);
    model.open(Value(server::DemoSeed::TradeBusinessId));
    const CrnRateSide side = model.side(currency);
    QCOMPARE(side.found, found);
    QCOMPARE(side.rate, rate);
    QCOMPARE(side.editable, editable);
}

void tst_LineSelectors::rateDialogPastesOnlyNumbers_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<double>("sysRate");
    QTest::newRow("number with a comma") << " 91,25 " << 91.25;
    QTest::newRow("text") << "курс" << 90.5;
    QTest::newRow("zero") << "0" << 90.5;
}

// Catches a pasted text or zero overwriting a rate, a paste into the fixed base rate, and OK not handing
// both rates back.
void tst_LineSelectors::rateDialogPastesOnlyNumbers() {
    QFETCH(QString, clipboard);
    QFETCH(double, sysRate);
    QGuiApplication::clipboard()->setText(clipboard);
    double operRate = -1;
    double offsetRate = -1;
    ModalScript script;
    script.add([](QDialog& d) {
        auto& dialog = dynamic_cast<TCrnRateSelector&>(d);
        QCOMPARE(test::child<QLineEdit>(&dialog, "edOperCur")->text(), QStringLiteral("руб."));
        QCOMPARE(test::child<QLineEdit>(&dialog, "edSysCur")->text(), QStringLiteral("долл."));
        QVERIFY(!test::child<QDoubleSpinBox>(&dialog, "edOperRate")->isEnabled());
        test::child<QPushButton>(&dialog, "btnPasteOper")->click();
        test::child<QPushButton>(&dialog, "btnPasteSys")->click();
        test::child<QPushButton>(&dialog, "btnOk")->click();
    });
    QVERIFY(
        SelectCrnRates(Value(server::DemoSeed::TradeBusinessId), Value(1), Value(2), operRate, offsetRate));
    QCOMPARE(operRate, 1.0);
    QCOMPARE(offsetRate, sysRate);
}

void tst_LineSelectors::rateTypedAsNoNumberIsNamed_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("a group cut short") << "1 23";
    QTest::newRow("a sign alone") << "-";
    QTest::newRow("two separators") << "1,2,3";
}

// Would catch «1 23» typed as the dollar's rate handed back as 1 (the offset sum then 100,00 for 100
// dollars instead of 9 100,00), or «-» as the rate before, at OK without a word.
void tst_LineSelectors::rateTypedAsNoNumberIsNamed() {
    QFETCH(QString, typed);
    double operRate = -1;
    double offsetRate = -1;
    MessageScript boxes;
    ModalScript script;
    script.add([&](QDialog& d) {
        auto* rate = test::child<QDoubleSpinBox>(&d, "edSysRate");
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        rate->setFocus();
        rate->selectAll();
        QTest::keyClicks(rate, typed);
        boxes.answer(MessageButton::Ok);
        test::child<QPushButton>(&d, "btnOk")->click();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Поле «курс»: \"%1\" не является числом").arg(typed)});
        QVERIFY(d.isVisible());
        QCOMPARE(rate->text(), typed);
        QVERIFY(rate->hasFocus());
        rate->selectAll();
        QTest::keyClicks(rate, QStringLiteral("91"));
        test::child<QPushButton>(&d, "btnOk")->click();
    });
    QVERIFY(
        SelectCrnRates(Value(server::DemoSeed::TradeBusinessId), Value(1), Value(2), operRate, offsetRate));
    QCOMPARE(offsetRate, 91.0);
}

// Catches the representative's counterparty or business lost on the way back, and a cancel that changes
// the caller's record.
void tst_LineSelectors::reprDialogReturnsTheChosenRow() {
    TSelectedObj obj;
    obj.ID = Value(2);
    {
        ModalScript script;
        script.add([](QDialog& d) {
            auto& dialog = dynamic_cast<TRepSelector&>(d);
            auto* frame = test::child<TfRepSelector>(&dialog, "fRepSelector");
            QVERIFY(frame->representatives().locate("id_Repr", Value(3)));
            test::child<QPushButton>(&dialog, "btnOk")->click();
        });
        QVERIFY(SelectRepr(nullptr, Value(), Value(server::DemoSeed::TradeBusinessId), obj, Value(0), 128,
                           Value(2)));
    }
    QCOMPARE(obj.ObjType, quint8(7));
    QCOMPARE(obj.ID.toInt(), 3ll);
    QCOMPARE(obj.Name, QStringLiteral("Сидоров Семен Семенович"));
    QCOMPARE(obj.id_ContrAgent.toInt(), 3ll);
    QCOMPARE(obj.id_Bsn.toInt(), server::DemoSeed::TradeBusinessId);
    QVERIFY(!obj.CAName.toString().isEmpty());
    const TSelectedObj before = obj;
    ModalScript script;
    script.add(
        [](QDialog& d) { test::child<QPushButton>(&dynamic_cast<TRepSelector&>(d), "btnCancel")->click(); });
    QVERIFY(!SelectRepr(nullptr, Value(), Value(1), obj, Value(0), 128, Value(3)));
    QCOMPARE(obj.ID.toInt(), before.ID.toInt());
    QCOMPARE(obj.Name, before.Name);
}

RAVEL_TEST_MAIN(tst_LineSelectors)

} // namespace tst_lineselectors

#include "tst_lineselectors.moc"
