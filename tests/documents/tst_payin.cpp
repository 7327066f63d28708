/*
 * Tests the cash receipt order at two levels: the model alone, loaded from operation datasets
 * built in memory, and the window, driven through its editors and its OK button. One fixture is
 * started before the first test and shared by them all, giving the data module and the operation
 * id that the orders are made for. A test builds the operation header, loads a model or opens a
 * window on it, then checks the model's header, the record read back after saving, or the printed
 * workbook against a golden file. The expected names, OKPO and the 18 % rate come from the
 * fixture's data, not from the tests' own datasets.
 */
#include "core/TDM.h"
#include "documents/DocPrinter.h"
#include "documents/TPayIn.h"
#include "documents/model/CashReceiptOrderModel.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/documents/PrintCheck.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_payin {

using namespace ravel;
using ravel::test::child;

// The organisation's details expected in newOrderSum belong to this business, so every operation
// built here is tied to it.
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;

// Stands in for the editor that opened the window and collects the document ids it is notified of.
// It has to outlive the window that was given its address.
class Notified : public WindowMessageTarget<QWidget> {
public:
    QVector<qint64> saved;

protected:
    void windowMessage(WindowMessage& m) override {
        // The message carries the id of the saved document in wParam; typedOrderReadsBack uses
        // that id to find the order again. Other messages are ignored.
        if (m.message() == WM_USER + 13)
            saved.append(m.wParam());
    }
};

// The operation as an editor passes its header: kind, VAT in the sums, currencies, price and system sum.
struct Oper {
    // The test rows use 2 for a finance operation, 1 for a ware operation and 201 for a
    // reservation.
    int kind = 2;
    bool vatIn = true;
    // Left null, it means the operation has no system currency, and the order is then expected in
    // the operation's currency.
    Value sysCur;
    Value price;
    Value summSys;
};

// Builds a header of exactly one posted record. The fields are declared before createDataSet(),
// which makes the dataset from them; values can be set only after append().
void makeOperation(ClientDataSet& ds, const Oper& o) {
    ds.addField("OperVid", FieldType::Integer);
    ds.addField("id_business", FieldType::Integer);
    ds.addField("VATIn", FieldType::Boolean);
    ds.addField("Id_CurrencySys", FieldType::Integer);
    ds.addField("Id_CurrencyOper", FieldType::Integer);
    ds.addField("PriceOper", FieldType::Float);
    ds.addField("SummSys", FieldType::Float);
    ds.addField("ReprName", FieldType::String, 255);
    ds.createDataSet();
    ds.append();
    // The operation currency is fixed at 2 while the rows use 1 as the system currency, so the
    // order's currency shows which of the two was chosen.
    const std::pair<const char*, Value> values[] = {
        {"OperVid", o.kind},    {"id_business", Trade}, {"VATIn", o.vatIn},     {"Id_CurrencySys", o.sysCur},
        {"Id_CurrencyOper", 2}, {"PriceOper", o.price}, {"SummSys", o.summSys}, {"ReprName", "ИП Кравцов"}};
    for (const auto& [name, v] : values)
        ds.fieldByName(QLatin1String(name))->setValue(v);
    ds.post();
}

// Ware lines as the shared lines dataset holds them: quantity, price and system sum.
void makeLines(ClientDataSet& ds, const QVector<QVector<double>>& rows) {
    // Each row must hold three numbers in this order: quantity, price, system sum. With no rows
    // the result is an open but empty dataset, which is what the finance cases pass.
    ds.addField("AmountOper", FieldType::Float);
    ds.addField("PriceOper", FieldType::Float);
    ds.addField("SummSys", FieldType::Float);
    ds.createDataSet();
    for (const QVector<double>& r : rows) {
        ds.append();
        ds.fieldByName("AmountOper")->setValue(r[0]);
        ds.fieldByName("PriceOper")->setValue(r[1]);
        ds.fieldByName("SummSys")->setValue(r[2]);
        ds.post();
    }
}

// A null field comes back as -1, so a sum that was never set can't pass for a real zero.
double money(const ClientDataSet& h, const char* field) {
    const Value v = h.fieldByName(QLatin1String(field))->value();
    return v.isNull() ? -1 : v.toDouble();
}

// Orders saved by one test stay in the shared database for the next, so the tests look documents
// up by the id they got from saving and not by position or count.
class tst_PayIn : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fixture;

    TDocPrintParams forOper() const {
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fixture.oper());
        return p;
    }

    // Opens the window without a lines dataset, so only operations summed from their header suit
    // it. For an order already saved, oper may be null too.
    static TPayIn* openWindow(QWidget* notify, const TDocPrintParams& p, ClientDataSet* oper) {
        ShowPayIn(notify, p, oper, nullptr);
        return test::DocWindowFixture::shown<TPayIn>();
    }

private Q_SLOTS:
    // A failed check here makes Qt Test skip all the test functions, so none of them runs against
    // a fixture that did not start.
    void initTestCase() { QVERIFY(m_fixture.start(true)); }
    void cleanupTestCase() { m_fixture.stop(); }

    void newOrderSum_data() {
        QTest::addColumn<Oper>("oper");
        QTest::addColumn<QVector<QVector<double>>>("lines");
        QTest::addColumn<double>("summ");
        QTest::addColumn<double>("vatVal");
        const Value none;
        // The system sum 1180 is taken over the price 1000, and as VAT is already inside, its
        // share is 1180 * 18 / 118 = 180.
        QTest::newRow("finance, VAT included, system sum")
            << Oper{2, true, 1, 1000.0, 1180.0} << QVector<QVector<double>>{} << 1180.0 << 180.0;
        // Without a system currency the price counts: 1000 + 18 % = 1180, of which 180 is VAT.
        QTest::newRow("finance, VAT excluded, operation price")
            << Oper{2, false, none, 1000.0, none} << QVector<QVector<double>>{} << 1180.0 << 180.0;
        // 1 * 100 + 2 * 100 = 300, and 300 * 1.18 = 354. The system sums 7 and 9 are there to
        // spoil the result if they were used by mistake.
        QTest::newRow("ware lines by quantity and price, VAT added")
            << Oper{1, false, none, none, none} << QVector<QVector<double>>{{1, 100, 7}, {2, 100, 9}} << 354.0
            << 54.0;
        // 50 + 70 = 120, where quantity by price would give 300. The VAT inside is 120 * 18 / 118
        // = 18.30508, expected rounded to four decimals.
        QTest::newRow("ware lines by system sum")
            << Oper{1, true, 1, none, none} << QVector<QVector<double>>{{1, 100, 50}, {2, 100, 70}} << 120.0
            << 18.3051;
        // Quantity by price would be 0 here, so the price 25 itself is the line's sum; its VAT is
        // 25 * 18 / 118 = 3.8136.
        QTest::newRow("reservation line without quantity counts its price")
            << Oper{201, true, none, none, none} << QVector<QVector<double>>{{0, 25, 0}} << 25.0 << 3.8136;
    }
    // A new order sums its operation: a finance operation's price or system sum, a ware operation's lines
    // by their sums in the operation's or the system currency; sums without VAT get it added at the
    // organisation's rate; the VAT in the sum follows. The default organisation gives its OKPO too.
    void newOrderSum() {
        QFETCH(Oper, oper);
        QFETCH(QVector<QVector<double>>, lines);
        QFETCH(double, summ);
        QFETCH(double, vatVal);
        ClientDataSet header;
        makeOperation(header, oper);
        ClientDataSet wares;
        makeLines(wares, lines);
        CashReceiptOrderModel model(m_fixture.dm());
        model.load(forOper(), &header, &wares);
        const ClientDataSet& h = model.header();
        QCOMPARE(money(h, "Summ"), summ);
        QCOMPARE(money(h, "VatVal"), vatVal);
        QCOMPARE(money(h, "VAT"), 18.0);
        // The order's currency must match the sum that was used: 1 with the system sum, 2 with the
        // operation's own price.
        QCOMPARE(h.fieldByName("id_DocCur")->value().toInt(), oper.sysCur.isNull() ? 2 : 1);
        QCOMPARE(h.fieldByName("Payer")->asString(), QStringLiteral("ИП Кравцов"));
        QCOMPARE(h.fieldByName("OrgName")->asString(), QStringLiteral("ООО «Торговый дом «Северный»"));
        QCOMPARE(h.fieldByName("Buh")->asString(), QStringLiteral("Белова Ирина Николаевна"));
        QCOMPARE(h.fieldByName("Casser")->asString(), QStringLiteral("Кузьмина Ольга Сергеевна"));
        QCOMPARE(h.fieldByName("OKPO")->asString(), QStringLiteral("12345678"));
    }

    void presetTexts_data() {
        QTest::addColumn<bool>("pin");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("attachment");
        QTest::newRow("off") << false << QString() << QString();
        QTest::newRow("on") << true << "реализация товара (выручка)"
                            << "чек № от";
    }
    // "PIN" presets the basis and the attachment of a new order; without it they stay as the server gives.
    void presetTexts() {
        QFETCH(bool, pin);
        QFETCH(QString, basis);
        QFETCH(QString, attachment);
        ClientDataSet header;
        makeOperation(header, Oper{2, true, 1, 1000.0, 1180.0});
        CashReceiptOrderModel model(m_fixture.dm());
        // Set before load(), as the texts are checked straight after it with no other call
        // between.
        model.setPresetTexts(pin);
        model.load(forOper(), &header, nullptr);
        QCOMPARE(model.header().fieldByName("BasePM")->asString(), basis);
        QCOMPARE(model.header().fieldByName("ExtInfo")->asString(), attachment);
    }

    // An order saved from an operation without VAT keeps its stored sum when opened again: VAT is added
    // once, when the order is made.
    void existingOrderKeepsItsSum() {
        ClientDataSet header;
        makeOperation(header, Oper{2, false, Value(), 1000.0, Value()});
        CashReceiptOrderModel model(m_fixture.dm());
        model.load(forOper(), &header, nullptr);
        // The id is asked for only after a successful save, which is what gives the new order one.
        QVERIFY(model.save());
        const qint64 id = model.docId();
        QVERIFY(id > 0);
        CashReceiptOrderModel again(m_fixture.dm());
        TDocPrintParams p = forOper();
        // The operation and its header without VAT are passed again along with the document id, so
        // the model has all it would need to add VAT a second time. That would turn 1180 into
        // 1392.40.
        p.id_Doc = static_cast<int>(id);
        again.load(p, &header, nullptr);
        QCOMPARE(money(again.header(), "Summ"), 1180.0);
        QCOMPARE(money(again.header(), "VatVal"), 180.0);
        QCOMPARE(again.caption(), QStringLiteral("Приходного кассового ордер №") +
                                      again.header().fieldByName("Doc_Num")->asString());
    }

    // The window: a new order typed into and saved on OK, every field read back as stored; opened again,
    // a change of the attachment alone is asked about before it is saved.
    void typedOrderReadsBack() {
        Notified notify;
        ClientDataSet header;
        makeOperation(header, Oper{2, true, 1, 1000.0, 1180.0});
        TPayIn* w = openWindow(&notify, forOper(), &header);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новый приходный кассовый ордер"));
        QCOMPARE(child<QLineEdit>(*w, "edVatVal")->text(), QStringLiteral("180,00"));
        QCOMPARE(child<QComboBox>(*w, "cbCasser")->currentText(), QStringLiteral("Кузьмина Ольга Сергеевна"));
        child<QLineEdit>(*w, "edDoc_Num")->setText(QStringLiteral("ПКО-7"));
        child<QLineEdit>(*w, "edOKPO")->setText(QStringLiteral("12345678"));
        child<QLineEdit>(*w, "edBasePM")->setText(QStringLiteral("Оплата по счету №5"));
        child<NumberSpinBox>(*w, "edSumm")->setValue(2360.0);
        child<QComboBox>(*w, "cbVAT")->setEditText(QStringLiteral("10"));
        // The VAT follows both edits at once, before anything is saved: 2360 * 10 / 110 = 214.545,
        // shown as 214,55.
        QCOMPARE(child<QLineEdit>(*w, "edVatVal")->text(), QStringLiteral("214,55"));
        child<QComboBox>(*w, "cbCasser")->setEditText(QStringLiteral("Петрова А.А."));
        child<OptionalDateEdit>(*w, "edDoc_Date")->setOptionalDate(QDate(2026, 4, 2));
        // The guarded pointer turns null when the window is destroyed. QTRY_VERIFY keeps the event
        // loop running while it waits, so a deletion put off until after the click is seen as
        // well.
        QPointer<TPayIn> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved.size(), 1);
        const qint64 id = notify.saved[0];

        ClientDataSet h;
        test::DocWindowFixture::readBack(h, "dsDoc_PayIn", "@id_Pay_In", id);
        QCOMPARE(h.recordCount(), 1);
        const std::pair<const char*, QString> texts[] = {
            {"Doc_Num", "ПКО-7"},    {"OKPO", "12345678"},       {"BasePM", "Оплата по счету №5"},
            {"Payer", "ИП Кравцов"}, {"Casser", "Петрова А.А."}, {"Buh", "Белова Ирина Николаевна"}};
        // The field name is passed as the failure message, since the loop would otherwise not tell
        // which field differs.
        for (const auto& [field, text] : texts)
            QVERIFY2(h.fieldByName(QLatin1String(field))->asString() == text, field);
        QCOMPARE(money(h, "Summ"), 2360.0);
        QCOMPARE(money(h, "VAT"), 10.0);
        QCOMPARE(h.fieldByName("Doc_Date")->asDateTime().date(), QDate(2026, 4, 2));
        QCOMPARE(h.fieldByName("id_DocCur")->value().toInt(), 1);
        QCOMPARE(h.fieldByName("id_Oper")->value().toInt(), m_fixture.oper());

        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        // Opened by document id alone, with no operation header, so what the window shows comes
        // from the stored order.
        w = openWindow(&notify, again, nullptr);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Приходного кассового ордер №ПКО-7"));
        child<QLineEdit>(*w, "edExtInfo")->setText(QStringLiteral("чек № 15 от 02.04.2026"));
        MessageScript script;
        // The answer is prepared before the click, because the question comes up while the click
        // is being handled.
        script.answer(MessageButton::Yes);
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        // Exactly one question with one changed field is expected: opening a stored order must not
        // itself make other fields look edited. An empty old value is worded as "не задано".
        QCOMPARE(script.texts(), QStringList{"Были изменены следующие данные:\r\nизменено Приложение: "
                                             "\"не задано\" -> \"чек № 15 от 02.04.2026\""});
        // The same id twice shows that the second save updated the order instead of adding
        // another.
        QCOMPARE(notify.saved, (QVector<qint64>{id, id}));
        // The dataset still holds the rows from before the second save; reopening it fetches them
        // anew.
        h.close();
        h.open();
        QCOMPARE(h.fieldByName("ExtInfo")->asString(), QStringLiteral("чек № 15 от 02.04.2026"));
    }

    void filledWorkbookMatchesGolden_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("golden");
        QTest::newRow("rate 18") << "18"
                                 << "payin_rate18.txt";
        QTest::newRow("rate 0") << "0"
                                << "payin_rate0.txt";
    }
    // The filled order against its golden file: the sum in words and in figures in "^From" and "^From2"
    // (the figures grouped by thousands, one blank before the kopecks: "1 234 руб. 56 коп."), their VAT
    // line only at a rate above 0, the receipt's number and date in words, "без НДС" at rate 0, the default
    // organisation's OKPO.
    void filledWorkbookMatchesGolden() {
        QFETCH(QString, rate);
        QFETCH(QString, golden);
        Notified notify;
        ClientDataSet header;
        // 1234.56 has both a thousands group and non-zero kopecks, so the golden files cover both
        // parts of the figures' format.
        makeOperation(header, Oper{2, true, 1, 1000.0, 1234.56});
        TPayIn* w = openWindow(&notify, forOper(), &header);
        QVERIFY(w);
        child<QLineEdit>(*w, "edDoc_Num")->setText(QStringLiteral("ПКО-12"));
        child<OptionalDateEdit>(*w, "edDoc_Date")->setOptionalDate(QDate(2026, 3, 5));
        child<QLineEdit>(*w, "edBasePM")->setText(QStringLiteral("Оплата по счету №5"));
        child<QLineEdit>(*w, "edExtInfo")->setText(QStringLiteral("чек № 15"));
        child<QComboBox>(*w, "cbVAT")->setEditText(rate);
        // The workbook is filled from the model and not from the widgets, so without this step the
        // number, date, texts and rate typed above would be absent from it.
        QVERIFY(w->ConfirmChanges()); // the editors into the header
        QTemporaryDir dir;
        const QString path = dir.filePath("payin.xlsx");
        // A fixed date is passed in place of today's, which keeps the output comparable with the
        // golden file on any day.
        FillDocWorkbook(w->model(), path, QDate(2026, 3, 5));
        test::compareWithGolden(test::printedDump(path), RAVEL_TEST_DATA, golden);
        QCOMPARE(test::cellsOffPaper(path), QStringList());
        w->close();
    }
};

RAVEL_TEST_MAIN(tst_PayIn)

} // namespace tst_payin

#include "tst_payin.moc"
