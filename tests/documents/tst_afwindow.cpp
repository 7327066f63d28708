/*
 * Drives the VAT invoice window as a user would and checks three results: the fields the server
 * gives back, the figures in the grid, and the cells of the filled workbook. Both tests open a new
 * invoice for the fixture's operation, look widgets up by object name and fail on a window that
 * didn't open. The first saves through OK, reads the document back and opens it again by the saved
 * id. The second replaces the lines through the window's model and compares the rounded figures on
 * screen and on paper.
 */
#include "core/TDM.h"
#include "documents/DocPrinter.h"
#include "documents/TAF.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/sheet/XlsxTemplate.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/documents/PrintCheck.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace tst_afwindow {

using namespace ravel;
using ravel::test::child;

// What the user types into an editor of the VAT invoice and what "dsDoc_AF" gives back for it.
using Typed = test::TypedField;

// Expectations cut it with left(255), which counts characters; in UTF-8 bytes this letter would
// count double.
const QString LongText = QString(300, QChar(0x0416)); // "Ж" beyond the 255 a text field keeps

// Both tests share one started fixture and its operation. Q_OBJECT inside a .cpp needs the moc
// include at the end.
class tst_AFWindow : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fixture;

    // ShowDocAF's own result isn't used: the window is found afterwards through the fixture, so
    // callers check the pointer before touching it.
    static TAF* openWindow(QWidget* notify, const TDocPrintParams& p) {
        ShowDocAF(notify, p, nullptr, nullptr);
        return test::DocWindowFixture::shown<TAF>();
    }

private Q_SLOTS:
    // If this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_fixture.start(true)); }
    void cleanupTestCase() { m_fixture.stop(); }

    // A new VAT invoice from the archive: filled from the operation and the default organisation, typed
    // into and saved on OK; "dsDoc_AF" gives back each field as stored: long texts cut at their capacity,
    // the payment document's number at the 50 characters the record carries, Cyrillic kept. Opened again,
    // the lines show their prices and an untouched OK saves nothing.
    void typedVatInvoiceReadsBack() {
        test::DocStandIn notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fixture.oper());
        TAF* w = openWindow(&notify, p);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новый счет-фактура"));
        QVERIFY(child<QLineEdit>(*w, "edOrgName")->text().startsWith(QStringLiteral("ООО «Торговый дом")));
        QCOMPARE(child<QLineEdit>(*w, "edSender_Name")->text(), child<QLineEdit>(*w, "edOrgName")->text());
        QCOMPARE(child<QComboBox>(*w, "cbVAT")->currentText(), QStringLiteral("18"));
        QCOMPARE(child<DataGrid>(*w, "DBGridEh1")->dataSet()->recordCount(), 2);
        QCOMPARE(child<QLineEdit>(*w, "edExtDocNum")->maxLength(), 50);

        // 60 characters in all, the sign and 59 sevens; the first 50 kept are the sign and 49
        // sevens.
        const QString longNumber = QStringLiteral("№") + QString(59, QLatin1Char('7'));
        // Each row holds field, typed text, expected stored value. The INN needs the LL literal
        // because 7712345678 exceeds a 32-bit int. The last row expects an emptied field to come
        // back as null.
        const Typed typed[] = {
            {"Doc_Num", QStringLiteral("СФ-77"), QStringLiteral("СФ-77")},
            {"Bayer_Name", QStringLiteral("ЗАО «Покупатель»"), QStringLiteral("ЗАО «Покупатель»")},
            {"Bayer_INN", QStringLiteral("7712345678"), Value(7712345678LL)},
            {"Bayer_KPP", QStringLiteral("771201001"), Value(771201001)},
            {"RC_Name", QStringLiteral("ЗАО «Получатель»"), QStringLiteral("ЗАО «Получатель»")},
            {"ExtDocNum", longNumber, longNumber.left(50)},
            {"PBUL", LongText, LongText.left(255)},
            {"Chif", QStringLiteral("Ёлкин Щ.Ъ."), QStringLiteral("Ёлкин Щ.Ъ.")},
            {"RC_Address2", QString(), Value()},
        };
        test::DocWindowFixture::typeInto(*w, typed);
        child<OptionalDateEdit>(*w, "edExtDocDate")->setOptionalDate(QDate(2026, 2, 3));
        child<QComboBox>(*w, "cbVAT")->setEditText(QStringLiteral("10"));
        // The window is gone some time after OK, so the guarded pointer is polled while events
        // run; w must not be used after that until it is assigned again.
        QPointer<TAF> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
        const qint64 id = notify.saved()[0];
        QVERIFY(id > 0);

        ClientDataSet h;
        test::DocWindowFixture::readBack(h, "dsDoc_AF", "@id_AF", id);
        QCOMPARE(h.recordCount(), 1);
        for (const Typed& t : typed) {
            const Value v = h.fieldByName(QLatin1String(t.field))->value();
            // Compared as text, so a number matches whichever numeric type the field carries; an
            // expected null must be a real null.
            QVERIFY2(t.stored.isNull() ? v.isNull() : v.toString() == t.stored.toString(), t.field);
        }
        QCOMPARE(h.fieldByName("ExtDocDate")->asDateTime().date(), QDate(2026, 2, 3));
        QCOMPARE(h.fieldByName("VAT")->asFloat(), 10.0);
        QCOMPARE(h.fieldByName("id_Oper")->value().toInt(), m_fixture.oper());
        ClientDataSet l;
        test::DocWindowFixture::readBack(l, "dsDoc_AFWare", "@id_AF", id);
        QCOMPARE(l.recordCount(), 2);
        QCOMPARE(l.fieldByName("Amount")->asFloat(), 5.0);
        QCOMPARE(l.fieldByName("SummWare")->asFloat(), 50.0);

        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        w = openWindow(&notify, again);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Счет-фактура №СФ-77"));
        QCOMPARE(child<QLineEdit>(*w, "edBayer_INN")->text(), QStringLiteral("7712345678"));
        ClientDataSet* lines = child<DataGrid>(*w, "DBGridEh1")->dataSet();
        lines->first();
        // 10% contained in 50 is 50 × 10 / 110 = 4.545…, rounded to 4.55. The remaining 45.45 over
        // 5 units gives the price 9.09.
        QCOMPARE(lines->fieldByName("VatVal")->value().toCurrency(), Currency::fromDouble(4.55));
        QCOMPARE(lines->fieldByName("Price")->value().toCurrency(), Currency::fromDouble(9.09));
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
    }

    // Catches a unit price printed to two decimals beside a sum of more: every line's quantity times its
    // price, as the grid shows them and as the paper prints them, is its sum without VAT as shown.
    void linesMultiplyAsPrinted() {
        test::DocStandIn notify;
        TAF* w = openWindow(&notify, test::DocWindowFixture::forOperation(m_fixture.oper()));
        QVERIFY(w);
        // A failed check returns from the test at once; the guard closes the window on that path
        // too, while notify still exists.
        const auto closing = qScopeGuard([w] { w->close(); });
        child<QComboBox>(*w, "cbVAT")->setEditText(QStringLiteral("20"));
        ClientDataSet& lines = w->model().lines();
        // The operation's own lines go first, so row numbers below match the table.
        while (!lines.isEmpty()) {
            lines.first();
            lines.deleteRecord();
        }
        const std::pair<const char*, std::pair<double, double>> table[] = {
            {"Гвозди", {10, 966.096}}, {"Доска", {33, 1982.3793}}, {"Краска", {3, 100}}, {"Лак", {1, 0.01}}};
        for (const auto& [name, line] : table) {
            lines.append();
            lines.fieldByName("WareName")->setValue(Value(QString::fromUtf8(name)));
            lines.fieldByName("Amount")->setValue(Value(line.first));
            lines.fieldByName("SummWare")->setValue(Value(Currency::fromDouble(line.second)));
            lines.post();
        }
        DataGrid* grid = child<DataGrid>(*w, "DBGridEh1");
        // Reads the display text rather than the field's value, so the grid's rounding is part of
        // what is tested.
        const auto shown = [grid](int row, const char* field) {
            const int col = grid->columnOfField(QString::fromLatin1(field));
            return grid->view()->model()->index(row, col).data().toString();
        };
        // Unreadable text becomes -1, so a blank price beside a real quantity gives a negative
        // product that can't match a positive sum.
        const auto number = [](const QString& text) {
            double v = 0;
            return NumberParser().readDouble(text, &v) == NumberParser::Status::Number ? v : -1;
        };
        // 966,096 with 20% in it is 805,08 without, 80,508 a kilogram.
        QCOMPARE(shown(0, "Price"), QStringLiteral("80,508"));
        for (int r = 0; r < lines.visibleRowCount(); ++r) {
            // Rounded to kopecks: 10 × 80.508 = 805.08.
            const double product =
                std::round(number(shown(r, "Amount")) * number(shown(r, "Price")) * 100) / 100;
            // The tolerance absorbs binary floating-point error yet is far below one kopeck.
            QVERIFY2(std::fabs(product - number(shown(r, "woVAT"))) < 0.001,
                     qPrintable(shown(r, "Amount") + " × " + shown(r, "Price") + " ≠ " + shown(r, "woVAT")));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("af.xlsx");
        FillDocWorkbook(w->model(), path, QDate(2026, 3, 12));
        // The first ware's name locates the top printed line, so the template's header height
        // isn't assumed here.
        const auto first = XlsxTemplate(path).findCell(QStringLiteral("Гвозди"));
        QVERIFY(first);
        QCOMPARE(test::printedCell(path, first->first, 5), QStringLiteral("80,508"));
        // An empty list means no printed line failed to multiply; comparing lists shows the
        // offending ones on failure.
        QCOMPARE(test::linesNotMultiplying(path, {1, 4, 5, 6}, first->first), QStringList());
    }
};

RAVEL_TEST_MAIN(tst_AFWindow)

} // namespace tst_afwindow

#include "tst_afwindow.moc"
