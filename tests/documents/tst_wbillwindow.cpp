#include "core/TDM.h"
#include "documents/TWBill.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_wbillwindow {

using namespace ravel;
using ravel::test::child;

// What the user types into an editor of the note and what "dsDoc_WBill" gives back for it.
using Typed = test::TypedField;

class tst_WBillWindow : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fixture;

    static TWBill* openWindow(QWidget* notify, const TDocPrintParams& p) {
        ShowDocWBill(notify, p, nullptr, nullptr);
        return test::DocWindowFixture::shown<TWBill>();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start(true)); }
    void cleanupTestCase() { m_fixture.stop(); }

    // A new note from the archive: consignee and payer both the operation's representative, the default
    // consignor with its default bank; typed into and saved on OK, "dsDoc_WBill" gives back each field as
    // stored, long texts cut at their capacity and Cyrillic kept; the lines keep their sums. Opened again,
    // an untouched OK saves nothing.
    void typedNoteReadsBack() {
        test::DocStandIn notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fixture.oper());
        TWBill* w = openWindow(&notify, p);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новая товарно-транспортная накладная"));
        QCOMPARE(child<QLineEdit>(*w, "edRC_Name")->text(), child<QLineEdit>(*w, "edPayer_Name")->text());
        QCOMPARE(child<QLineEdit>(*w, "edBIK")->text(), QStringLiteral("044525225"));
        QCOMPARE(child<DataGrid>(*w, "DBGridEh1")->dataSet()->recordCount(), 2);

        const QString longText = QString(300, QChar(0x0429)); // "Щ" beyond the 255 a text field keeps
        const Typed typed[] = {
            {"Doc_Num", QStringLiteral("ТТН-5"), QStringLiteral("ТТН-5")},
            {"RC_Name", QStringLiteral("ЗАО «Получатель»"), QStringLiteral("ЗАО «Получатель»")},
            {"Payer_Name", QStringLiteral("ЗАО «Плательщик»"), QStringLiteral("ЗАО «Плательщик»")},
            {"Payer_BIK", QStringLiteral("044030653"), Value(44030653)},
            {"OKPO", QStringLiteral("1234567890123456789012"), QStringLiteral("12345678901234567890")},
            {"Checker_Name", QStringLiteral("Ёлкин Щ.Ъ."), QStringLiteral("Ёлкин Щ.Ъ.")},
            {"Puter_post", longText, longText.left(255)},
            {"Payer_Acc", QString(), Value()},
        };
        test::DocWindowFixture::typeInto(*w, typed);
        QPointer<TWBill> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
        const qint64 id = notify.saved()[0];
        QVERIFY(id > 0);

        ClientDataSet h;
        test::DocWindowFixture::readBack(h, "dsDoc_WBill", "@id_WBill", id);
        QCOMPARE(h.recordCount(), 1);
        for (const Typed& t : typed) {
            const Value v = h.fieldByName(QLatin1String(t.field))->value();
            QVERIFY2(t.stored.isNull() ? v.isNull() : v.toString() == t.stored.toString(), t.field);
        }
        QCOMPARE(h.fieldByName("Bank")->asString(), QStringLiteral("ПАО «Банк Сбережений», г. Москва"));
        QVERIFY(h.fieldByName("VAT")->isNull());
        ClientDataSet l;
        test::DocWindowFixture::readBack(l, "dsDoc_WBillWare", "@id_WBill", id);
        QCOMPARE(l.recordCount(), 2);
        QCOMPARE(l.fieldByName("Amount")->asFloat(), 5.0);
        QCOMPARE(l.fieldByName("SummWare")->asFloat(), 50.0);

        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        w = openWindow(&notify, again);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Товарно-транспортная накладная №ТТН-5"));
        ClientDataSet* lines = child<DataGrid>(*w, "DBGridEh1")->dataSet();
        lines->first();
        QCOMPARE(lines->fieldByName("Price")->value().toCurrency(), Currency::fromDouble(10));
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
    }
};

RAVEL_TEST_MAIN(tst_WBillWindow)

} // namespace tst_wbillwindow

#include "tst_wbillwindow.moc"
