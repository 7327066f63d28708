#include "core/TDM.h"
#include "documents/TAF.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_afwindow {

using namespace ravel;
using ravel::test::child;

// What the user types into an editor of the VAT invoice and what "dsDoc_AF" gives back for it.
using Typed = test::TypedField;

const QString LongText = QString(300, QChar(0x0416)); // "Ж" beyond the 255 a text field keeps

class tst_AFWindow : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fixture;

    static TAF* openWindow(QWidget* notify, const TDocPrintParams& p) {
        ShowDocAF(notify, p, nullptr, nullptr);
        return test::DocWindowFixture::shown<TAF>();
    }

private Q_SLOTS:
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

        const QString longNumber = QStringLiteral("№") + QString(59, QLatin1Char('7'));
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
        QCOMPARE(lines->fieldByName("VatVal")->value().toCurrency(), Currency::fromDouble(4.5455));
        QCOMPARE(lines->fieldByName("Price")->value().toCurrency(), Currency::fromDouble(9.0909));
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
    }
};

RAVEL_TEST_MAIN(tst_AFWindow)

} // namespace tst_afwindow

#include "tst_afwindow.moc"
