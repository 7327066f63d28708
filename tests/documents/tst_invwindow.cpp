#include "core/TDM.h"
#include "documents/DocPrinter.h"
#include "documents/TInv.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/XlsxTemplate.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/documents/PrintCheck.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace tst_invwindow {

using namespace ravel;
using ravel::test::child;
using Notified = ravel::test::DocStandIn;

// What the user types into an editor of the invoice and what "dsDoc_Inv" gives back for it.
using Typed = test::TypedField;

const QString LongText = QString(300, QChar(0x0416)); // "Ж" beyond the 255 a text field keeps

class tst_InvWindow : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fixture;
    qint64 m_oper = -1;

    static TInv* openWindow(QWidget* notify, const TDocPrintParams& p) {
        ShowDocInv(notify, p, nullptr, nullptr);
        return test::DocWindowFixture::shown<TInv>();
    }

    static void readBack(ClientDataSet& ds, const char* provider, qint64 id) {
        test::DocWindowFixture::readBack(ds, provider, "@id_Invoice", id);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_fixture.start(true));
        m_oper = m_fixture.oper();
    }
    void cleanupTestCase() { m_fixture.stop(); }

    // A new invoice from the archive: filled from the operation and the default organisation, typed into,
    // saved on OK; "dsDoc_Inv" gives back each field as stored, long texts cut at their capacity and
    // Cyrillic kept. Opened again, the lines show their prices and an untouched OK saves nothing.
    void typedInvoiceReadsBack() {
        Notified notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        TInv* w = openWindow(&notify, p);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новая накладная"));
        QVERIFY(child<QLineEdit>(*w, "edOrgName")->text().startsWith(QStringLiteral("ООО «Торговый дом")));
        QCOMPARE(child<QLineEdit>(*w, "edOrgName")->cursorPosition(), 0); // shown from its start
        QCOMPARE(child<QLineEdit>(*w, "edBIK")->text(), QStringLiteral("044525225"));
        QCOMPARE(child<QComboBox>(*w, "cbVAT")->currentText(), QStringLiteral("18"));
        DataGrid* grid = child<DataGrid>(*w, "DBGridEh1");
        QCOMPARE(grid->dataSet()->recordCount(), 2);

        const Typed typed[] = {
            {"Doc_Num", QStringLiteral("Н-77"), QStringLiteral("Н-77")},
            {"RC_Name", QStringLiteral("ЗАО «Получатель»"), QStringLiteral("ЗАО «Получатель»")},
            {"Payer_Name", QStringLiteral("ЗАО «Плательщик»"), QStringLiteral("ЗАО «Плательщик»")},
            {"Payer_BIK", QStringLiteral("044030653"), Value(44030653)},
            {"Base", LongText, LongText.left(255)},
            {"Base_Num", QStringLiteral("12345678901234567890XYZ"), QStringLiteral("12345678901234567890")},
            {"Chif_FIO", QStringLiteral("Ёлкин Щ.Ъ."), QStringLiteral("Ёлкин Щ.Ъ.")},
            {"Dept", QString(), Value()},
        };
        test::DocWindowFixture::typeInto(*w, typed);
        child<OptionalDateEdit>(*w, "edBase_Date")->setOptionalDate(QDate(2026, 2, 3));
        child<QComboBox>(*w, "cbVAT")->setEditText(QStringLiteral("10"));
        QPointer<TInv> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
        const qint64 id = notify.saved()[0];
        QVERIFY(id > 0);

        ClientDataSet h;
        readBack(h, "dsDoc_Inv", id);
        QCOMPARE(h.recordCount(), 1);
        for (const Typed& t : typed) {
            const Value v = h.fieldByName(QLatin1String(t.field))->value();
            QVERIFY2(t.stored.isNull() ? v.isNull() : v.toString() == t.stored.toString(), t.field);
        }
        QCOMPARE(h.fieldByName("Base_Date")->asDateTime().date(), QDate(2026, 2, 3));
        QCOMPARE(h.fieldByName("VAT")->asFloat(), 10.0);
        QCOMPARE(h.fieldByName("id_Oper")->value().toInt(), m_oper);
        QCOMPARE(h.fieldByName("Bank")->asString(), QStringLiteral("ПАО «Банк Сбережений», г. Москва"));
        ClientDataSet l;
        readBack(l, "dsDoc_InvWare", id);
        QCOMPARE(l.recordCount(), 2);
        QCOMPARE(l.fieldByName("Amount")->asFloat(), 5.0);
        QCOMPARE(l.fieldByName("SummWare")->asFloat(), 50.0);

        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        w = openWindow(&notify, again);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Накладная №Н-77"));
        QCOMPARE(child<QComboBox>(*w, "cbVAT")->currentText(), QStringLiteral("10"));
        ClientDataSet* lines = child<DataGrid>(*w, "DBGridEh1")->dataSet();
        lines->first();
        QCOMPARE(lines->fieldByName("VATVal")->value().toCurrency(), Currency::fromDouble(4.55));
        QCOMPARE(lines->fieldByName("Price")->value().toCurrency(), Currency::fromDouble(9.09));
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
    }

    // The filled workbook of an invoice of 1234.50 against the golden file: the sum in words with the
    // currency and its fractional unit, the requisites lines, VAT totals, the line count in words and a
    // dash line for a printout of one page.
    void filledWorkbookMatchesGolden() {
        Notified notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        TInv* w = openWindow(&notify, p);
        QVERIFY(w);
        const std::pair<const char*, QString> typed[] = {
            {"RC_Name", QStringLiteral("ЗАО «Получатель»")},
            {"RC_Address", QStringLiteral("г. Тверь")},
            {"RC_Bank", QString()},
            {"RC_BIK", QString()},
            {"RC_Acc", QString()},
            {"RC_CorAcc", QString()},
            {"Payer_Name", QStringLiteral("ЗАО «Плательщик»")},
            {"Payer_Acc", QStringLiteral("40702810000000000001")},
            {"Base", QStringLiteral("Договор №5")},
            {"Puter_Name", QStringLiteral("Кладовщик К.К.")}};
        for (const auto& [field, text] : typed)
            child<QLineEdit>(*w, QByteArray(QByteArray("ed") + field).constData())->setText(text);
        child<QLineEdit>(*w, "edDoc_Num")->setText(QStringLiteral("Н-12"));
        child<OptionalDateEdit>(*w, "edDoc_Date")->setOptionalDate(QDate(2026, 3, 12));
        ClientDataSet& lines = w->model().lines();
        const double sums[] = {1000.0, 234.5};
        int i = 0;
        for (lines.first(); !lines.eof(); lines.next()) {
            lines.edit();
            lines.fieldByName("SummWare")->setValue(Value(Currency::fromDouble(sums[i++])));
            lines.post();
        }
        QVERIFY(w->ConfirmChanges()); // the editors into the header
        QTemporaryDir dir;
        const QString path = dir.filePath("inv.xlsx");
        FillDocWorkbook(w->model(), path, QDate(2026, 3, 12));
        test::compareWithGolden(test::printedDump(path), RAVEL_TEST_DATA, "inv_1234_50.txt");
        QCOMPARE(test::cellsOffPaper(path), QStringList());
        w->close();
    }

    void linesMultiplyAsPrinted_data() {
        QTest::addColumn<QString>("vat");
        QTest::addColumn<bool>("oneMeasure");
        QTest::newRow("rate 20, kilograms and pieces") << "20" << false;
        QTest::newRow("rate 10, kilograms only") << "10" << true;
        QTest::newRow("no VAT, kilograms and pieces") << "0" << false;
    }

    // Catches a price printed to two decimals beside a sum of more (10 × 80,51 beside 805,08), on the grid
    // and on paper, and a quantity total that adds kilograms to pieces: it is printed blank then.
    void linesMultiplyAsPrinted() {
        QFETCH(QString, vat);
        QFETCH(bool, oneMeasure);
        Notified notify;
        TInv* w = openWindow(&notify, test::DocWindowFixture::forOperation(m_oper));
        QVERIFY(w);
        const auto closing = qScopeGuard([w] { w->close(); });
        child<QComboBox>(*w, "cbVAT")->setEditText(vat);
        ClientDataSet& lines = w->model().lines();
        while (!lines.isEmpty()) {
            lines.first();
            lines.deleteRecord();
        }
        struct Line {
            const char* name;
            const char* measure;
            double amount;
            double sum;
        };
        // Sums of a quantity times a price of three and four decimals (80,508; 60,0721; 2,125), one of a
        // third, one of a single unit.
        const Line table[] = {{"Гвозди", "кг", 10, 805.08},
                              {"Доска", "шт", 33, 1982.3793},
                              {"Краска", "кг", 3, 100},
                              {"Провод", "шт", 8, 17},
                              {"Лак", "кг", 1, 0.01}};
        for (const Line& l : table) {
            lines.append();
            lines.fieldByName("WareName")->setValue(Value(QString::fromUtf8(l.name)));
            lines.fieldByName("MesName")->setValue(Value(QString::fromUtf8(oneMeasure ? "кг" : l.measure)));
            lines.fieldByName("Amount")->setValue(Value(l.amount));
            lines.fieldByName("SummWare")->setValue(Value(Currency::fromDouble(l.sum)));
            lines.post();
        }
        // On the grid: the price and the quantity as their cells show them multiply into the sum shown.
        DataGrid* grid = child<DataGrid>(*w, "DBGridEh1");
        const auto shown = [grid](int row, const char* field) {
            const int col = grid->columnOfField(QString::fromLatin1(field));
            return grid->view()->model()->index(row, col).data().toString();
        };
        const auto number = [](const QString& text) {
            double v = 0;
            return NumberParser().readDouble(text, &v) == NumberParser::Status::Number ? v : -1;
        };
        for (int r = 0; r < lines.visibleRowCount(); ++r) {
            const double product =
                std::round(number(shown(r, "Amount")) * number(shown(r, "Price")) * 100) / 100;
            const char* sumField = "woVAT"; // the note's price is without VAT
            QVERIFY2(std::fabs(product - number(shown(r, sumField))) < 0.001,
                     qPrintable(shown(r, "Amount") + " × " + shown(r, "Price") + " ≠ " + shown(r, sumField)));
        }
        QCOMPARE(shown(0, "Price"), vat == "0" ? QStringLiteral("80,508") : shown(0, "Price"));
        // On paper: the same for every line, and the quantity total only over one measure.
        QTemporaryDir dir;
        const QString path = dir.filePath("inv.xlsx");
        FillDocWorkbook(w->model(), path, QDate(2026, 3, 12));
        XlsxTemplate sheet(path);
        const auto first = sheet.findCell(QStringLiteral("Гвозди"));
        QVERIFY(first);
        QCOMPARE(test::linesNotMultiplying(path, {2, 5, 6, 7}, first->first), QStringList());
        if (vat == "0")
            QCOMPARE(test::printedCell(path, first->first, 6), QStringLiteral("80,508"));
        const int total = first->first + int(std::size(table));
        QCOMPARE(sheet.cellText(total, 1), QStringLiteral("Итого"));
        QCOMPARE(test::printedCell(path, total, 5), oneMeasure ? QStringLiteral("55,00") : QString());
    }

    // An invoice of many lines prints the pages after the first in words, as laid out with them written in;
    // a rate of 0 prints as the words of no VAT, in the header and on every line.
    void longInvoiceCountsItsPages() {
        Notified notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        TInv* w = openWindow(&notify, p);
        QVERIFY(w);
        child<QComboBox>(*w, "cbVAT")->setEditText(QStringLiteral("0"));
        ClientDataSet& lines = w->model().lines();
        for (int i = 0; i < 100; ++i) {
            lines.append();
            lines.fieldByName("WareName")->setValue(Value(QStringLiteral("Товар %1").arg(i)));
            lines.fieldByName("Amount")->setValue(Value(1.0));
            lines.fieldByName("SummWare")->setValue(Value(Currency::fromDouble(10)));
            lines.post();
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("inv.xlsx");
        FillDocWorkbook(w->model(), path, QDate(2026, 3, 12));
        XlsxTemplate sheet(path);
        const SheetLayout layout = SheetLayout::of(sheet);
        QCOMPARE(layout.pageCount(), 3);
        const auto label = sheet.findCell(QStringLiteral("Приложение на"));
        QVERIFY(label);
        QCOMPARE(sheet.cellText(label->first, 3), QStringLiteral("Два"));
        QCOMPARE(sheet.cellText(8, 3), QStringLiteral("без НДС"));
        QCOMPARE(sheet.cellText(11, 8), QStringLiteral("без НДС"));
        QCOMPARE(sheet.cellText(110, 8), QStringLiteral("без НДС"));
        w->close();
    }

    // A line the server refuses stops the new invoice's one request at the lines: neither the header nor a
    // line stays stored, the user reads that the lines were not saved and keeps the window; the next OK
    // stores the invoice once.
    void refusedLineLeavesNothing() {
        test::TestServer& server = m_fixture.server();
        server.exec("CREATE TRIGGER t_refused_line BEFORE INSERT ON Doc_Ware WHEN NEW.WareName = 'отказ' "
                    "BEGIN SELECT RAISE(ABORT, 'строка отклонена'); END");
        const auto dropTrigger = qScopeGuard([&server] { server.exec("DROP TRIGGER t_refused_line"); });
        const qint64 docs = server.scalar("SELECT COUNT(*) FROM Doc_Doc").toInt();
        const qint64 lines = server.scalar("SELECT COUNT(*) FROM Doc_Ware").toInt();
        Notified notify;
        TInv* w = openWindow(&notify, test::DocWindowFixture::forOperation(m_oper));
        QVERIFY(w);
        child<QLineEdit>(*w, "edRC_Name")->setText(QStringLiteral("ЗАО «Получатель»"));
        child<QLineEdit>(*w, "edPayer_Name")->setText(QStringLiteral("ЗАО «Плательщик»"));
        ClientDataSet& rows = w->model().lines();
        const auto nameLastLine = [&rows](const Value& name) {
            rows.last();
            rows.edit();
            rows.fieldByName("WareName")->setValue(name);
            rows.post();
        };
        rows.last();
        const Value ware = rows.fieldByName("WareName")->value();
        nameLastLine(QStringLiteral("отказ"));
        {
            MessageScript msgs;
            msgs.answer(MessageButton::Ok);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Ошибка при сохранении перечня товаров.")});
        }
        QVERIFY(w->isVisible());
        QCOMPARE(w->model().docId(), -1);
        QCOMPARE(server.scalar("SELECT COUNT(*) FROM Doc_Doc").toInt(), docs);
        QCOMPARE(server.scalar("SELECT COUNT(*) FROM Doc_Ware").toInt(), lines);
        QVERIFY(notify.saved().isEmpty());

        nameLastLine(ware);
        QPointer<TInv> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
        const qint64 id = notify.saved()[0];
        QCOMPARE(server.scalar("SELECT COUNT(*) FROM Doc_Doc").toInt(), docs + 1);
        QCOMPARE(server.scalar("SELECT COUNT(*) FROM Doc_Ware WHERE id_Doc = ?", {id}).toInt(), 2);
    }

    // Would catch a line's quantity typed as «1 23» with OK clicked in the cell: the cell gave the text up as
    // OK took the focus and OK saved the quantity before it without a word. OK names the column, stores
    // nothing and leaves the cell open with the text, whether the click took the focus first or not; a
    // number typed so is the one OK saves.
    void cellOpenAtOkIsTakenFirst() {
        test::TestServer& server = m_fixture.server();
        const qint64 docs = server.scalar("SELECT COUNT(*) FROM Doc_Doc").toInt();
        Notified notify;
        TInv* w = openWindow(&notify, test::DocWindowFixture::forOperation(m_oper));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        child<QLineEdit>(*w, "edRC_Name")->setText(QStringLiteral("ЗАО «Получатель»"));
        child<QLineEdit>(*w, "edPayer_Name")->setText(QStringLiteral("ЗАО «Плательщик»"));
        DataGrid* grid = child<DataGrid>(*w, "DBGridEh1");
        QTableView* view = grid->view();
        const auto editor = [view] {
            return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        };
        auto* ok = child<QPushButton>(*w, "btnOk");
        ClientDataSet* lines = grid->dataSet();
        lines->first();
        const double before = lines->fieldByName("Amount")->asFloat();
        grid->setCurrentColumn(grid->columnOfField(QStringLiteral("Amount")));
        for (const bool focusTaken : {false, true}) {
            if (!editor()) {
                view->setFocus();
                QTest::keyClick(view, Qt::Key_F2);
            }
            QVERIFY(editor());
            editor()->selectAll();
            QTest::keyClicks(editor(), QStringLiteral("1 23"));
            MessageScript boxes;
            boxes.answer(MessageButton::Ok);
            if (focusTaken) {
                // As a press on OK does: the cell is left and gives its text up before OK is clicked.
                ok->setFocus(Qt::MouseFocusReason);
                QVERIFY(!editor());
                ok->click();
            } else {
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            QCOMPARE(boxes.texts(),
                     QStringList{QStringLiteral("Поле «Кол-во»: \"1 23\" не является числом")});
            QVERIFY(w->isVisible());
            QVERIFY(notify.saved().isEmpty());
            QCOMPARE(server.scalar("SELECT COUNT(*) FROM Doc_Doc").toInt(), docs);
            QVERIFY2(editor(), focusTaken ? "focus taken" : "focus kept");
            QCOMPARE(editor()->text(), QStringLiteral("1 23"));
            QCOMPARE(view->currentIndex().row(), 0);
            QCOMPARE(lines->valueAt(0, lines->fieldByName("Amount")->index()).toDouble(), before);
            QTest::qWait(20); // a refusal said at OK is not said again when its turn comes
            QCOMPARE(boxes.texts().size(), 1);
        }
        editor()->selectAll();
        QTest::keyClicks(editor(), QStringLiteral("7"));
        QPointer<TInv> alive(w);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
        ClientDataSet l;
        readBack(l, "dsDoc_InvWare", notify.saved()[0]);
        QList<double> amounts;
        for (l.first(); !l.eof(); l.next())
            amounts << l.fieldByName("Amount")->asFloat();
        QVERIFY(amounts.contains(7.0));
        QVERIFY(!amounts.contains(123.0));
    }

    // Would catch «Новая накладная» deaf to Escape, which closes the editors, from a field being typed in,
    // or an Escape that saves what was typed.
    void escapeClosesWithoutSaving() {
        Notified notify;
        test::TestServer& server = m_fixture.server();
        const qint64 docs = server.scalar("SELECT COUNT(*) FROM Doc_Doc").toInt();
        QPointer<TInv> w = openWindow(&notify, test::DocWindowFixture::forOperation(m_oper));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новая накладная"));
        auto* number = child<QLineEdit>(*w, "edDoc_Num");
        number->setFocus();
        number->insert(QStringLiteral("Н-77")); // typed: QTest types Latin letters alone
        QTest::keyClick(number, Qt::Key_Escape);
        QTRY_VERIFY(w.isNull());
        QVERIFY(notify.saved().isEmpty());
        QCOMPARE(server.scalar("SELECT COUNT(*) FROM Doc_Doc").toInt(), docs);
    }
};

RAVEL_TEST_MAIN(tst_InvWindow)

} // namespace tst_invwindow

#include "tst_invwindow.moc"
