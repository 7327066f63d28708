#include "core/TDM.h"
#include "documents/DocPrinter.h"
#include "documents/TActCL.h"
#include "documents/model/OffsetActModel.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/documents/PrintCheck.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace tst_actcl {

using namespace ravel;
using ravel::test::child;

class Notified : public WindowMessageTarget<QWidget> {
public:
    QVector<qint64> saved;

protected:
    void windowMessage(WindowMessage& m) override {
        if (m.message() == WM_USER + 13)
            saved.append(m.wParam());
    }
};

// The offset operation as its editor passes the header.
void makeOffset(ClientDataSet& ds, const Value& summSys, const Value& price) {
    ds.addField("OperVid", FieldType::Integer);
    ds.addField("id_business", FieldType::Integer);
    ds.addField("Id_CurrencySys", FieldType::Integer);
    ds.addField("Id_CurrencyOper", FieldType::Integer);
    ds.addField("PriceOper", FieldType::Float);
    ds.addField("SummSys", FieldType::Float);
    ds.addField("ReprName", FieldType::String, 255);
    ds.createDataSet();
    ds.append();
    const std::pair<const char*, Value> values[] = {{"OperVid", 4},
                                                    {"id_business", server::DemoSeed::TradeBusinessId},
                                                    {"Id_CurrencySys", Value()},
                                                    {"Id_CurrencyOper", 1},
                                                    {"PriceOper", price},
                                                    {"SummSys", summSys},
                                                    {"ReprName", "ЗАО «Контрагент»"}};
    for (const auto& [name, v] : values)
        ds.fieldByName(QLatin1String(name))->setValue(v);
    ds.post();
}

// What the user types into each editor of the act, and what "dsDoc_ActCL" gives back.
struct Typed {
    const char* editor;
    QString text;
};

const Typed ActTexts[] = {{"edDoc_Num", "АВЗ-3"},          {"edDoc1", "Договор поставки №1 от 10.01.2026"},
                          {"edPost1", "Директор"},         {"edName1", "Соколов А.В."},
                          {"edDoc2", "Договор аренды №7"}, {"edPost2", "Генеральный директор"},
                          {"edName2", "Кравцов И.П."}};

class tst_ActCL : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fixture;

    TDocPrintParams forOper() const {
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fixture.oper());
        return p;
    }

    static TActCL* openWindow(QWidget* notify, const TDocPrintParams& p, ClientDataSet* oper) {
        ShowActCL(notify, p, oper, nullptr);
        return test::DocWindowFixture::shown<TActCL>();
    }

    static void typeAll(TActCL& w) {
        for (const Typed& t : ActTexts)
            child<QLineEdit>(w, t.editor)->setText(t.text);
        child<NumberSpinBox>(w, "edSumm1")->setValue(1234.5);
        child<NumberSpinBox>(w, "edSumm2")->setValue(800);
        child<OptionalDateEdit>(w, "edDoc_Date")->setOptionalDate(QDate(2026, 3, 5));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start(true)); }
    void cleanupTestCase() { m_fixture.stop(); }

    void newActFromOperation_data() {
        QTest::addColumn<Value>("summSys");
        QTest::addColumn<Value>("price");
        QTest::addColumn<double>("summ");
        QTest::newRow("system sum") << Value(5000.0) << Value(4100.0) << 5000.0;
        QTest::newRow("no system sum: the price") << Value() << Value(4200.0) << 4200.0;
    }
    // A new act sets off the operation's system sum, or its price without one; the counterparty is the
    // operation's representative and the first side the business's own organisation.
    void newActFromOperation() {
        QFETCH(Value, summSys);
        QFETCH(Value, price);
        QFETCH(double, summ);
        ClientDataSet oper;
        makeOffset(oper, summSys, price);
        OffsetActModel model(m_fixture.dm());
        model.load(forOper(), &oper, nullptr);
        const ClientDataSet& h = model.header();
        QCOMPARE(h.fieldByName("Summ")->value().toDouble(), summ);
        QCOMPARE(h.fieldByName("OrgName2")->asString(), QStringLiteral("ЗАО «Контрагент»"));
        QCOMPARE(h.fieldByName("OrgName1")->asString(), QStringLiteral("ООО «Торговый дом «Северный»"));
        QCOMPARE(h.fieldByName("id_Doc_Org")->value().toInt(), 1);
        QCOMPARE(h.fieldByName("id_DocCur")->value().toInt(), 1);
        QCOMPARE(model.caption(), QStringLiteral("Новый акт взимозачета"));
    }

    // Would catch an OK greyed out without a word why: the act of an offset not saved yet says beside it that
    // it can be printed and saved once the operation is; over a saved offset nothing is said.
    void unsavedOffsetSaysWhyOkIsOff() {
        Notified notify;
        ClientDataSet oper;
        makeOffset(oper, Value(5000.0), Value());
        TActCL* w = openWindow(&notify, test::DocWindowFixture::forOperation(-1), &oper);
        QVERIFY(w);
        QVERIFY(!child<QPushButton>(*w, "btnOk")->isEnabled());
        QVERIFY(w->actions().N2->isEnabled());
        auto* why = child<QLabel>(*w, "lblOkUnavailable");
        QVERIFY(why->isVisible());
        QCOMPARE(why->text(),
                 QStringLiteral("Операция не сохранена: документ можно распечатать, а сохранить — "
                                "после сохранения операции"));
        w->close();
        w = openWindow(&notify, forOper(), &oper);
        QVERIFY(w);
        QVERIFY(child<QPushButton>(*w, "btnOk")->isEnabled());
        QVERIFY(!child<QLabel>(*w, "lblOkUnavailable")->isVisible());
        w->close();
    }

    // Every field is required: OK on a new act names the empty ones and stops at the first side's debt;
    // typed in full, the act is saved and read back as typed. Opened again, a change of a signatory's name
    // alone is asked about and saved.
    void typedActReadsBack() {
        Notified notify;
        ClientDataSet oper;
        makeOffset(oper, Value(5000.0), Value());
        TActCL* w = openWindow(&notify, forOper(), &oper);
        QVERIFY(w);
        {
            MessageScript script;
            script.answer(MessageButton::Ok);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            // Every empty field named, each side's by its group.
            QCOMPARE(script.texts(), QStringList{"Введены не все данные. Заполните все неоходимые поля:\n"
                                                 "Организация: Задолженность\nОрганизация: Основание\n"
                                                 "Организация: Должность\nОрганизация: Сотрудник\n"
                                                 "Контрагент: Задолженность\nКонтрагент: Основание\n"
                                                 "Контрагент: Должность\nКонтрагент: Сотрудник"});
            QVERIFY(w->isVisible());
            QCOMPARE(w->focusWidget(), child<NumberSpinBox>(*w, "edSumm1"));
        }
        typeAll(*w);
        QPointer<TActCL> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved.size(), 1);
        const qint64 id = notify.saved[0];

        ClientDataSet h;
        test::DocWindowFixture::readBack(h, "dsDoc_ActCL", "@id_ActCl", id);
        QCOMPARE(h.recordCount(), 1);
        for (const Typed& t : ActTexts)
            QVERIFY2(h.fieldByName(QLatin1String(t.editor + 2))->asString() == t.text, t.editor);
        QCOMPARE(h.fieldByName("Summ1")->value().toDouble(), 1234.5);
        QCOMPARE(h.fieldByName("Summ2")->value().toDouble(), 800.0);
        QCOMPARE(h.fieldByName("Summ")->value().toDouble(), 5000.0);
        QCOMPARE(h.fieldByName("Doc_Date")->asDateTime().date(), QDate(2026, 3, 5));
        QCOMPARE(h.fieldByName("id_Oper")->value().toInt(), m_fixture.oper());

        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        w = openWindow(&notify, again, nullptr);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Акт взимозачета №АВЗ-3"));
        // The sums read back grouped by thousands, as the lists and the printed act write them.
        QCOMPARE(child<NumberSpinBox>(*w, "edSumm1")->text(), test::shown("1 234.50"));
        QCOMPARE(child<NumberSpinBox>(*w, "edSumm")->text(), test::shown("5 000.00"));
        child<QLineEdit>(*w, "edName1")->setText(QStringLiteral("Белова И.Н."));
        MessageScript script;
        script.answer(MessageButton::Yes);
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(script.texts(), QStringList{"Были изменены следующие данные:\r\nизменено Сотрудник: "
                                             "\"Соколов А.В.\" -> \"Белова И.Н.\""});
        QCOMPARE(notify.saved, (QVector<qint64>{id, id}));
        h.close();
        h.open();
        QCOMPARE(h.fieldByName("Name1")->asString(), QStringLiteral("Белова И.Н."));
    }

    // Would catch «1 23» typed as a side's debt saved as 1,00, and «-» as the offset sum printed as the sum
    // before the typing («1 000 руб. 00 коп.»), without a word: OK and «Распечатать» name the field and
    // the text, and neither save nor open the print preview.
    void noNumberIsNeitherSavedNorPrinted() {
        Notified notify;
        ClientDataSet oper;
        makeOffset(oper, Value(5000.0), Value());
        TActCL* w = openWindow(&notify, forOper(), &oper);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        typeAll(*w);
        const auto typeInto = [w](const char* name, const QString& text) {
            auto* box = child<NumberSpinBox>(*w, name);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
            return box;
        };
        NumberSpinBox* debt = typeInto("edSumm1", QStringLiteral("1 23"));
        QCOMPARE(debt->text(), QStringLiteral("1 23"));
        {
            MessageScript script;
            script.answer(MessageButton::Ok);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            QCOMPARE(script.texts(),
                     QStringList{"Поле «Задолженность (Организация)»: \"1 23\" не является числом"});
        }
        QVERIFY(w->isVisible());
        QVERIFY(notify.saved.isEmpty());
        QCOMPARE(w->focusWidget(), debt);
        debt->setValue(1234.5);
        // The other side's debt, captioned alike on the form, is named by its own group.
        NumberSpinBox* theirs = typeInto("edSumm2", QStringLiteral("1,2,3"));
        {
            MessageScript script;
            script.answer(MessageButton::Ok);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            QCOMPARE(script.texts(),
                     QStringList{"Поле «Задолженность (Контрагент)»: \"1,2,3\" не является числом"});
        }
        QVERIFY(notify.saved.isEmpty());
        QCOMPARE(w->focusWidget(), theirs);
        QCOMPARE(theirs->text(), QStringLiteral("1,2,3"));
        theirs->setValue(800);

        NumberSpinBox* sum = typeInto("edSumm", QStringLiteral("-"));
        QStringList opened; // a print preview or any other modal window the print opened
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        watch.start();
        {
            MessageScript script;
            script.answer(MessageButton::Ok);
            w->actions().N2->trigger();
            QCOMPARE(script.texts(), QStringList{"Поле «Сумма взаимозачета»: \"-\" не является числом"});
        }
        watch.stop();
        QCOMPARE(opened, QStringList());
        QCOMPARE(sum->text(), QStringLiteral("-"));
        QCOMPARE(w->model().header().fieldByName("Summ")->value().toDouble(), 5000.0);
        w->close();
    }

    // Would catch an organisation's name cut at the window's own size («ООО «Торговый дом «Северн»): with the
    // cursor at its end the editor has not scrolled, so its start is in view too.
    void organisationNameShownWhole() {
        Notified notify;
        ClientDataSet oper;
        makeOffset(oper, Value(5000.0), Value());
        TActCL* w = openWindow(&notify, forOper(), &oper);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (const char* name : {"edOrgName1", "edOrgName2"}) {
            auto* e = child<QLineEdit>(*w, name);
            QVERIFY(!e->text().isEmpty());
            e->setCursorPosition(int(e->text().size()));
            const QRect cursor = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY2(cursor.center().x() >= e->fontMetrics().horizontalAdvance(e->text()), name);
        }
        w->close();
    }

    // The filled act against its golden file: the debts in figures with the currency and its hundredths
    // ("1 234 руб. 50 коп." for 1234.5, one group no line parts), the title and the date in words.
    void filledWorkbookMatchesGolden() {
        Notified notify;
        ClientDataSet oper;
        makeOffset(oper, Value(5000.0), Value());
        TActCL* w = openWindow(&notify, forOper(), &oper);
        QVERIFY(w);
        typeAll(*w);
        QVERIFY(w->ConfirmChanges()); // the editors into the header
        QTemporaryDir dir;
        const QString path = dir.filePath("offset.xlsx");
        FillDocWorkbook(w->model(), path, QDate(2026, 3, 5));
        test::compareWithGolden(test::printedDump(path), RAVEL_TEST_DATA, "offset_1234_50.txt");
        QCOMPARE(test::cellsOffPaper(path), QStringList());
        w->close();
    }
};

RAVEL_TEST_MAIN(tst_ActCL)

} // namespace tst_actcl

#include "tst_actcl.moc"
