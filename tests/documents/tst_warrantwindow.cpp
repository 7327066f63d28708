#include "core/Openers.h"
#include "core/TDM.h"
#include "documents/TWarrant.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace tst_warrantwindow {

using namespace ravel;
using ravel::test::child;

// What the user types into an editor, the argument of "Doc_WarrantEdit" it travels in, and what
// "dsDoc_Warrant" gives back for it.
struct Typed {
    // Used only in the failure message, to point at the argument that went wrong.
    int arg;
    // Serves twice: with "ed" in front it names the editor, and as it stands it names the column
    // read back.
    const char* field;
    QString text;
    // A null Value means that the column itself must be null; an empty string would not do.
    Value stored;
};

// The cut drops 45 of the 300 characters. Each takes two bytes in UTF-8, so a limit counted in
// bytes would keep fewer than 255 and be noticed.
const QString LongText = QString(300, QChar(0x0416)); // "Ж" beyond the 255 a text field keeps

class tst_WarrantWindow : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fx;

    // ShowDocWarrant returns nothing, so the window is found by its type afterwards. The pointer
    // does not own it and is dead once OK has closed the window.
    static TWarrant* openWindow(QWidget* notify, const TDocPrintParams& p) {
        ShowDocWarrant(notify, p, nullptr, nullptr);
        return test::DocWindowFixture::shown<TWarrant>();
    }

    // Header and lines are both fetched by the document's id, so one parameter name fits both
    // providers.
    static void readBack(ClientDataSet& ds, const char* provider, qint64 id) {
        test::DocWindowFixture::readBack(ds, provider, "@id_Warrant", id);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start(true)); }
    void cleanupTestCase() { m_fx.stop(); }

    // A new power of attorney from the archive: the default organisation issues it and consumes, its bank
    // code with its leading zero, one line per operation line. What the user types travels in its argument
    // of "Doc_WarrantEdit" and reads back as stored: long texts cut at their capacity, codes as numbers,
    // an emptied consumer address as nothing. Opened again, an untouched OK saves nothing; an edited
    // consumer is confirmed with its line and saved.
    void typedWarrantReadsBack() {
        test::DocStandIn notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fx.oper());
        TWarrant* w = openWindow(&notify, p);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новая доверенность"));
        // Kept whole because only the beginning of the name is known here; the consumer and the
        // stored header are compared with it later.
        const QString org = child<QLineEdit>(*w, "edOrgName")->text();
        QVERIFY2(org.startsWith(QStringLiteral("ООО «Торговый дом")), qPrintable(org));
        QCOMPARE(child<QLineEdit>(*w, "edOrgName2")->text(), org);
        QCOMPARE(child<QLineEdit>(*w, "edBIK")->text(), QStringLiteral("044525225"));
        // Every operation line is authorised, the one of no quantity too.
        QCOMPARE(child<DataGrid>(*w, "DBGridEh1")->dataSet()->recordCount(), 3);

        // Several rows probe a limit: PspNum has 24 digits and keeps 20, `customer` is cut to 255,
        // and BIK loses its leading zero as a number. INN2 needs qint64, since 4027098765 is above
        // the 32-bit maximum of 2147483647. Address2 is emptied and must be stored as null.
        const Typed typed[] = {
            {5, "BIK", QStringLiteral("044030653"), Value(44030653)},
            {9, "Chif", QStringLiteral("Соколов А. В."), QStringLiteral("Соколов А. В.")},
            {10, "Buh", QStringLiteral("Ёлкина Щ. Ъ."), QStringLiteral("Ёлкина Щ. Ъ.")},
            {11, "PspSer", QStringLiteral("45 06"), QStringLiteral("45 06")},
            {12, "PspNum", QStringLiteral("123456789012345678901234"),
             QStringLiteral("12345678901234567890")},
            {13, "PspOwner", QStringLiteral("ОВД «Тверской»"), QStringLiteral("ОВД «Тверской»")},
            {15, "customer", LongText, LongText.left(255)},
            {16, "FIO", QStringLiteral("Ершов Илья Петрович"), QStringLiteral("Ершов Илья Петрович")},
            {22, "Post", QStringLiteral("Водитель"), QStringLiteral("Водитель")},
            {23, "Doc_Num", QStringLiteral("Д-15"), QStringLiteral("Д-15")},
            {26, "OrgName2", QStringLiteral("ЗАО «Потребитель»"), QStringLiteral("ЗАО «Потребитель»")},
            {27, "Address2", QString(), Value()},
            {28, "INN2", QStringLiteral("4027098765"), Value(qint64{4027098765})},
        };
        for (const Typed& t : typed)
            child<QLineEdit>(*w, QByteArray(QByteArray("ed") + t.field).constData())->setText(t.text);
        // The dates have an editor class of their own, so they stay out of the table of line
        // edits.
        child<OptionalDateEdit>(*w, "edDateTo")->setOptionalDate(QDate(2026, 4, 30));
        child<OptionalDateEdit>(*w, "edPspDate")->setOptionalDate(QDate(2010, 5, 6));
        // The window is destroyed through the event loop after OK. The QPointer turns null at that
        // moment, and QTRY_VERIFY processes events while it waits.
        QPointer<TWarrant> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
        const qint64 id = notify.saved()[0];
        QVERIFY(id > 0);

        ClientDataSet h;
        readBack(h, "dsDoc_Warrant", id);
        QCOMPARE(h.recordCount(), 1);
        for (const Typed& t : typed) {
            const Value v = h.fieldByName(QLatin1String(t.field))->value();
            // Null is tested apart from the text, because comparing strings alone could let an
            // empty value pass for a null one. Otherwise both sides are compared as text, which
            // suits numbers and strings alike.
            QVERIFY2(t.stored.isNull() ? v.isNull() : v.toString() == t.stored.toString(),
                     qPrintable(QStringLiteral("argument %1, %2: %3").arg(t.arg).arg(t.field, v.toString())));
        }
        QCOMPARE(h.fieldByName("DateTo")->asDateTime().date(), QDate(2026, 4, 30));
        QCOMPARE(h.fieldByName("PspDate")->asDateTime().date(), QDate(2010, 5, 6));
        // Only the consumer, OrgName2, was typed over, so the issuer must still be the default
        // organisation.
        QCOMPARE(h.fieldByName("OrgName")->asString(), org);
        QCOMPARE(h.fieldByName("id_Oper")->value().toInt(), m_fx.oper());
        QVERIFY(h.fieldByName("GarbDate")->isNull());
        QVERIFY(h.fieldByName("Person")->isNull());
        ClientDataSet l;
        readBack(l, "dsDoc_WarrantWare", id);
        QCOMPARE(l.recordCount(), 3);
        QCOMPARE(l.fieldByName("Amount")->asFloat(), 5.0);
        // The lines carry quantities but no sum, and the column has to be null rather than zero.
        QVERIFY(l.fieldByName("SummWare")->isNull());

        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        w = openWindow(&notify, again);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Доверенность №Д-15"));
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        // The window was opened and confirmed without an edit, so the list still holds the one id
        // from the first save.
        QCOMPARE(notify.saved().size(), 1);

        w = openWindow(&notify, again);
        child<QLineEdit>(*w, "edOrgName2")->setText(QStringLiteral("ИП Гусев"));
        alive = w;
        {
            // The answer must be queued before the click: the question is asked inside mouseClick,
            // which returns only after it has been answered. The block ends the script's life as
            // soon as its texts are checked.
            MessageScript msgs;
            msgs.answer(MessageButton::Yes);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            // The text names the old and the new value of the one edited field, so a field wrongly
            // taken as changed would add to it and fail the comparison.
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral(
                                       "Были изменены следующие данные:\r\n"
                                       "изменено Организация: \"ЗАО «Потребитель»\" -> \"ИП Гусев\"")});
        }
        QTRY_VERIFY(alive.isNull());
        // The same id twice shows that the second save updated the document instead of creating
        // another.
        QCOMPARE(notify.saved(), (QVector<qint64>{id, id}));
        // Asks the table directly, past the provider that the earlier checks read through.
        QCOMPARE(m_fx.server().scalar("SELECT OrgName2 FROM Doc_Doc WHERE id_Doc = ?", {id}).toString(),
                 QStringLiteral("ИП Гусев"));
    }

    // A supplier left empty stops OK with the message and the focus on its editor; nothing is saved.
    void emptySupplierStopsOk() {
        test::DocStandIn notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fx.oper());
        TWarrant* w = openWindow(&notify, p);
        QVERIFY(w);
        w->activateWindow();
        // The other required editors are filled, so that the message can name the supplier alone.
        for (const char* f : {"FIO", "Post", "PspSer", "PspNum", "PspOwner", "Chif", "Buh"})
            child<QLineEdit>(*w, QByteArray(QByteArray("ed") + f).constData())->setText(QStringLiteral("x"));
        child<QLineEdit>(*w, "edcustomer")->clear();
        child<OptionalDateEdit>(*w, "edDateTo")->setOptionalDate(QDate(2026, 4, 30));
        child<OptionalDateEdit>(*w, "edPspDate")->setOptionalDate(QDate(2010, 5, 6));
        {
            MessageScript msgs;
            msgs.answer(MessageButton::Ok);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            // The whole list is compared: exactly one message, with one field name after the line
            // break.
            QCOMPARE(msgs.texts(),
                     QStringList{"Введены не все данные. Заполните все неоходимые поля:\nПоставщик"});
        }
        QVERIFY(w->isVisible());
        // The window's focusWidget() is the child that last received setFocus, whether or not the
        // window is active on the desktop. The click on OK must therefore end with the focus moved
        // to the supplier.
        QCOMPARE(w->focusWidget(), child<QLineEdit>(*w, "edcustomer"));
        QVERIFY(notify.saved().isEmpty());
        // A refused OK leaves the window open, so the test has to close it.
        w->close();
    }

    // "..." beside the organisation takes the chosen one with its default bank and makes it the consumer
    // again over a typed one; "..." beside the bank takes the chosen account.
    void choosersFillTheHeader() {
        auto& selectOrg = Openers::get().SelectDocOrg;
        auto& selectBank = Openers::get().SelectDocOrgBank;
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard still runs
        // then and clears both callbacks, which would otherwise stay in the shared `Openers` and
        // keep a reference to the local `askedOrg`.
        const auto unset = qScopeGuard([&] {
            selectOrg.reset();
            selectBank.reset();
        });
        // Stands in for the organisation dialog: it fills the choice and returns true, and the
        // window takes the values over. No bank is among them.
        selectOrg.set([](QWidget*, qint64, DocOrgChoice& c) {
            c = {2,
                 QStringLiteral("ООО «Восход»"),
                 qint64{4027098765},
                 QStringLiteral("402701001"),
                 QStringLiteral("Орлов Сергей Павлович"),
                 QStringLiteral("Миронова Татьяна Юрьевна"),
                 QStringLiteral("87654321"),
                 QStringLiteral("28.11"),
                 QStringLiteral("248000, г. Калуга, ул. Заводская, д. 17")};
            return true;
        });
        // Starts at a value no chooser call here passes, so the check below also proves that the
        // callback ran.
        qint64 askedOrg = -1;
        selectBank.set([&askedOrg](QWidget*, qint64 org, DocOrgBankChoice& b) {
            askedOrg = org;
            b = {QStringLiteral("АО «Банк»"), 44030653, QStringLiteral("40702810000000000002"),
                 QStringLiteral("30101810100000000653")};
            return true;
        });
        test::DocStandIn notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fx.oper());
        TWarrant* w = openWindow(&notify, p);
        QVERIFY(w);
        // Typed first so that there is something to overwrite: choosing an organisation has to
        // replace this consumer as well.
        child<QLineEdit>(*w, "edOrgName2")->setText(QStringLiteral("ИП Гусев"));
        QTest::mouseClick(child<QPushButton>(*w, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(*w, "edOrgName")->text(), QStringLiteral("ООО «Восход»"));
        QCOMPARE(child<QLineEdit>(*w, "edOrgName2")->text(), QStringLiteral("ООО «Восход»"));
        QCOMPARE(child<QLineEdit>(*w, "edINN2")->text(), QStringLiteral("4027098765"));
        QCOMPARE(child<QLineEdit>(*w, "edChif")->text(), QStringLiteral("Орлов Сергей Павлович"));
        // The callback supplied no bank, so this code can only come from the window looking up the
        // default bank of organisation 2.
        QCOMPARE(child<QLineEdit>(*w, "edBIK")->text(), QStringLiteral("042908612"));
        QTest::mouseClick(child<QPushButton>(*w, "BitBtn1"), Qt::LeftButton);
        // The bank chooser must be asked about the organisation just chosen, not the one the
        // window opened with.
        QCOMPARE(askedOrg, 2);
        QCOMPARE(child<QLineEdit>(*w, "edBank")->text(), QStringLiteral("АО «Банк»"));
        // The callback gave the number 44030653; the editor shows it padded to nine digits.
        QCOMPARE(child<QLineEdit>(*w, "edBIK")->text(), QStringLiteral("044030653"));
        QCOMPARE(child<QLineEdit>(*w, "edCorAcc")->text(), QStringLiteral("30101810100000000653"));
        // Closed without OK, so the chosen values are checked in the editors only.
        w->close();
    }
};

// Stands after the class because it needs the complete type; the .moc included below supplies the
// code behind Q_OBJECT.
RAVEL_TEST_MAIN(tst_WarrantWindow)

} // namespace tst_warrantwindow

#include "tst_warrantwindow.moc"
