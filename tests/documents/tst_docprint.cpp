#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/DocPrinter.h"
#include "documents/model/BillModel.h"
#include "documents/model/CompletionActModel.h"
#include "documents/model/PowerOfAttorneyModel.h"
#include "platform/data/Field.h"
#include "platform/sheet/XlsxTemplate.h"
#include "tests/documents/PrintCheck.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"
#include "tests/support/WorkbookDump.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_docprint {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;
namespace method = ravel::names::method;

// One field of a one-row packet: a text unless typed otherwise.
struct Cell {
    const char* name;
    Value value;
    FieldType type = FieldType::String;
};

DataPacket oneRow(std::initializer_list<Cell> cells) {
    DataPacket p;
    Row row;
    for (const Cell& c : cells) {
        // Texts of 255 characters; money, as the providers give it, with two decimals.
        const int size = c.type == FieldType::String ? 255 : c.type == FieldType::Currency ? 2 : 0;
        p.fields.append({c.name, c.type, size});
        row.append(c.value);
    }
    p.rows.append(row);
    return p;
}

// A saved power of attorney: a bank code of eight significant digits and no passport date.
DataPacket warrantHeader() {
    const FieldType whole = FieldType::Integer;
    const FieldType date = FieldType::DateTime;
    return oneRow({{"id_Warrant", 12, whole},
                   {"id_business", 2, whole},
                   {"Doc_Num", QStringLiteral("15")},
                   {"Doc_Date", DateTime::fromDate(2026, 3, 2), date},
                   {"DateTo", DateTime::fromDate(2026, 3, 31), date},
                   {"FIO", QStringLiteral("Ершов Илья Петрович")},
                   {"Post", QStringLiteral("водитель")},
                   {"PspSer", QStringLiteral("45 06")},
                   {"PspNum", QStringLiteral("123456")},
                   {"PspOwner", QStringLiteral("ОВД «Тверской» г. Москвы")},
                   {"PspDate", Value(), date},
                   {"customer", QStringLiteral("ООО «Поставщик»")},
                   {"OrgName", QStringLiteral("ООО «Альфа»")},
                   {"Address", QStringLiteral("г. Москва, ул. Лесная, 5")},
                   {"INN", qint64{7701234567}, whole},
                   {"OKPO", QStringLiteral("12345678")},
                   {"Chif", QStringLiteral("Петров П. П.")},
                   {"Buh", QStringLiteral("Сидорова С. С.")},
                   {"Bank", QStringLiteral("ПАО «Банк»")},
                   {"BIK", 44525225, whole},
                   {"Acc", QStringLiteral("40702810000000000001")},
                   {"CorAcc", QStringLiteral("30101810400000000225")},
                   {"OrgName2", QStringLiteral("ООО «Альфа»")},
                   {"Address2", QStringLiteral("г. Тверь")}});
}

DataPacket warrantLines() {
    DataPacket p;
    p.fields = {{"id_WarrantWare", FieldType::Integer}, {"id_Warrant", FieldType::Integer},
                {"WareName", FieldType::String, 255},   {"MesName", FieldType::String, 255},
                {"Amount", FieldType::Float},           {"SummWare", FieldType::Currency, 2}};
    p.rows.append({1, 12, QStringLiteral("Гвозди строительные"), QStringLiteral("кг"), 12.5, Value()});
    p.rows.append({2, 12, QStringLiteral("=A1*2"), QStringLiteral("шт"), 3.0, Value()});
    return p;
}

DataPacket currencies() {
    DataPacket p;
    p.fields = {{"id_DocCur", FieldType::Integer},
                {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50},
                {"Def", FieldType::Boolean}};
    p.rows.append({3, QStringLiteral("руб."), QStringLiteral("коп."), true});
    return p;
}

DataPacket rates(const QString& rate) {
    DataPacket p;
    p.fields = {{"Val", FieldType::String, 50}, {"DefDet", FieldType::Boolean}};
    p.rows.append({rate, true});
    return p;
}

// The act's header as its provider gives it to a new act: no row.
DataPacket newActHeader() {
    DataPacket p = oneRow({{"id_FinalAct", Value(), FieldType::Integer},
                           {"id_Oper", Value(), FieldType::Integer},
                           {"id_business", Value(), FieldType::Integer},
                           {"id_UserCreator", Value(), FieldType::Integer},
                           {"id_Doc_Org", Value(), FieldType::Integer},
                           {"id_DocCur", Value(), FieldType::Integer},
                           {"Doc_Num", Value()},
                           {"Doc_Date", Value(), FieldType::DateTime},
                           {"VAT", Value(), FieldType::Currency},
                           {"DocCurName", Value()},
                           {"DocCurPartName", Value()},
                           {"OrgName", Value()},
                           {"Address", Value()},
                           {"customer", Value()},
                           {"CusPerson", Value()},
                           {"performer", Value()}});
    p.rows.clear();
    return p;
}

DataPacket plainLines(const char* key, const char* docKey) {
    DataPacket p;
    p.fields = {{key, FieldType::Integer},
                {docKey, FieldType::Integer},
                {"WareName", FieldType::String, 255},
                {"MesName", FieldType::String, 255},
                {"Amount", FieldType::Float},
                {"SummWare", FieldType::Currency, 2}};
    return p;
}

// Services worth 1234.50 with VAT; the first measured in hours with its code in brackets.
DataPacket actOperation() {
    return oneRow({{"id_business", 2, FieldType::Integer},
                   {"ReprName", QStringLiteral("ООО «Бета»")},
                   {"Id_CurrencySys", 3, FieldType::Integer},
                   {"VATIn", true, FieldType::Boolean}});
}

DataPacket actOperationLines() {
    DataPacket p;
    p.fields = {{"WareName", FieldType::String, 100},
                {"AmountOper", FieldType::Float},
                {"MeasureName", FieldType::String, 100},
                {"PriceOper", FieldType::Float},
                {"SummSys", FieldType::Float}};
    p.rows.append(
        {QStringLiteral("Монтаж оборудования"), 8.0, QStringLiteral("чел.-час (539)"), 125.0, 1000.0});
    p.rows.append({QStringLiteral("Выезд специалиста"), 1.0, QStringLiteral("усл. ед."), 234.5, Value()});
    return p;
}

// A saved bill of three lines to a recipient whose bank code has eight significant digits.
DataPacket billHeader() {
    const FieldType whole = FieldType::Integer;
    return oneRow({{"id_Account", 12, whole},
                   {"id_business", 2, whole},
                   {"id_Doc_Org", 5, whole},
                   {"id_DocCur", 3, whole},
                   {"Doc_Num", QStringLiteral("С-7")},
                   {"Doc_Date", DateTime::fromDate(2026, 3, 5), FieldType::DateTime},
                   {"VAT", Currency::fromDouble(20), FieldType::Currency},
                   {"DocCurName", QStringLiteral("руб.")},
                   {"DocCurPartName", QStringLiteral("коп.")},
                   {"OrgName", QStringLiteral("ООО «Альфа»")},
                   {"Address", QStringLiteral("г. Москва, ул. Лесная, 5")},
                   {"INN", qint64{7701234567}, whole},
                   {"KPP", 770101001, whole},
                   {"Chif", QStringLiteral("Петров П. П.")},
                   {"Buh", QStringLiteral("Сидорова С. С.")},
                   {"Bank", QStringLiteral("ПАО «Банк»")},
                   {"BIK", 44525225, whole},
                   {"Acc1", QStringLiteral("40702810000000000001")},
                   {"Acc2", QStringLiteral("30101810400000000225")},
                   {"customer", QStringLiteral("ООО «Бета»")},
                   {"Payer", QStringLiteral("ООО «Бета-Плюс»")}});
}

DataPacket billLines() {
    DataPacket p = plainLines("id_AccountWare", "id_Account");
    p.rows.append(
        {1, 12, QStringLiteral("Кабель ВВГ 3х2,5"), QStringLiteral("м"), 100.0, Currency::fromDouble(4800)});
    p.rows.append({2, 12, QStringLiteral("Розетка"), QStringLiteral("шт"), 12.0, Currency::fromDouble(1440)});
    p.rows.append(
        {3, 12, QStringLiteral("Монтаж"), QStringLiteral("усл."), 1.0, Currency::fromDouble(2000.5)});
    return p;
}

class tst_DocPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;
    QTemporaryDir m_dir;

    // The bill the server answers with `header`, its three lines and VAT rate `rate`, filled into a
    // workbook whose path it returns.
    QString printBill(const DataPacket& header, const QString& rate) {
        m_s->server.rows(provider::dsDoc_DAcc, header);
        m_s->server.rows(provider::dsDoc_DAccWare, billLines());
        m_s->server.rows(provider::dsDocCurGetList, currencies());
        m_s->server.rows(provider::dsOrgDet, rates(rate));
        BillModel m(m_s->session);
        TDocPrintParams p;
        p.id_Doc = 12;
        m.load(p, nullptr, nullptr);
        if (!m_s->server.exhausted())
            return QString();
        const QString path = m_dir.filePath(QStringLiteral("bill.xlsx"));
        FillDocWorkbook(m, path, QDate(2026, 3, 10));
        return path;
    }

private Q_SLOTS:
    void init() {
        m_s = std::make_unique<ScriptedSession>(7);
        SetDocTemplateDir(QStringLiteral(RAVEL_TEST_DATA "/../../../docs_templ"));
    }
    void cleanup() {
        m_s.reset();
        SetDocTemplateDir(QString());
    }

    // The power of attorney cell by cell: every label at the top of its row beside its value's first line,
    // the bank code with its leading zero inside the account line, the trustee named once with the
    // position, "серия 45 06 № 123456", an empty passport date after its prefix alone, the validity date
    // in words, one row per line and a formula-like name kept as text.
    void warrantMatchesGolden() {
        m_s->server.rows(provider::dsDoc_Warrant, warrantHeader());
        m_s->server.rows(provider::dsDoc_WarrantWare, warrantLines());
        PowerOfAttorneyModel m(m_s->session);
        TDocPrintParams p;
        p.id_Doc = 12;
        m.load(p, nullptr, nullptr);
        const QString path = m_dir.filePath(QStringLiteral("warrant.xlsx"));
        FillDocWorkbook(m, path, QDate(2026, 3, 10));
        test::compareWithGolden(test::printedDump(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("warrant_filled.txt"));
        QCOMPARE(test::cellsOffPaper(path), QStringList());
        // The print preview is titled as the paper is.
        QCOMPARE(m.printTitle(), QStringLiteral("Доверенность №15"));
    }

    // A new act printed before saving: its measure without the bracketed code, its number and date in the
    // title on two lines, the total of 1234.50 in words with the currency and "50" kopecks, and the «Итого»
    // row's quantities, sum without VAT, VAT and sum with it.
    void actMatchesGolden() {
        m_s->server.rows(provider::dsDoc_FinalAct, newActHeader());
        m_s->server.rows(provider::dsDoc_FinalActWare, plainLines("id_FinalActWare", "id_FinalAct"));
        m_s->server.rows(provider::dsOperProp_v2, actOperation());
        m_s->server.rows(provider::dsOperWare, actOperationLines());
        m_s->server.answer(method::GetDoc_Num2, QStringLiteral("31"));
        m_s->server.answer(method::GetDefOrg, 1,
                           {Value::unassigned(), 5, QStringLiteral("ООО «Альфа»"), qint64{7701234567},
                            Value(), Value(), Value(), Value(), Value(),
                            QStringLiteral("г. Москва, ул. Лесная, 5")});
        m_s->server.rows(provider::dsDocCurGetList, currencies());
        m_s->server.rows(provider::dsOrgDet, rates(QStringLiteral("20")));
        CompletionActModel m(m_s->session);
        TDocPrintParams p;
        p.id_Oper = 30;
        m.load(p, nullptr, nullptr);
        QVERIFY(m_s->server.exhausted());
        ClientDataSet& h = m.header();
        h.edit();
        h.fieldByName("Doc_Date")->setValue(DateTime::fromDate(2026, 3, 5));
        h.fieldByName("CusPerson")->setValue(QStringLiteral("Иванов И. И."));
        h.fieldByName("performer")->setValue(QStringLiteral("Петров П. П."));
        h.post();
        const QString path = m_dir.filePath(QStringLiteral("act.xlsx"));
        FillDocWorkbook(m, path, QDate(2026, 3, 10));
        test::compareWithGolden(test::printedDump(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("finalact_1234_50.txt"));
        QCOMPARE(test::cellsOffPaper(path), QStringList());
        QCOMPARE(m.printTitle(), QStringLiteral("Акт приемки №31"));
    }

    void actTotalsRowAddsUp_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("withoutVat");
        QTest::addColumn<double>("vat");
        QTest::newRow("a VAT of half a kopeck over") << 1000.05 << 833.37 << 166.68;
        QTest::newRow("nine kopecks") << 0.09 << 0.07 << 0.02;
        QTest::newRow("whole kopecks already") << 1234.5 << 1028.75 << 205.75;
    }
    // Would catch the «Итого» row's sum without VAT and VAT kept to four places: 833,375 and 166,675 print
    // as 833,38 and 166,68, a kopeck over the 1 000,05 beside them.
    void actTotalsRowAddsUp() {
        QFETCH(double, total);
        QFETCH(double, withoutVat);
        QFETCH(double, vat);
        DataPacket lines = actOperationLines();
        lines.rows = {{QStringLiteral("Монтаж"), 1.0, QStringLiteral("усл."), total, total}};
        m_s->server.rows(provider::dsDoc_FinalAct, newActHeader());
        m_s->server.rows(provider::dsDoc_FinalActWare, plainLines("id_FinalActWare", "id_FinalAct"));
        m_s->server.rows(provider::dsOperProp_v2, actOperation());
        m_s->server.rows(provider::dsOperWare, lines);
        m_s->server.answer(method::GetDoc_Num2, QStringLiteral("31"));
        m_s->server.answer(method::GetDefOrg, 1, {Value::unassigned(), 5, QStringLiteral("ООО «Альфа»")});
        m_s->server.rows(provider::dsDocCurGetList, currencies());
        m_s->server.rows(provider::dsOrgDet, rates(QStringLiteral("20")));
        CompletionActModel m(m_s->session);
        TDocPrintParams p;
        p.id_Oper = 30;
        m.load(p, nullptr, nullptr);
        QVERIFY(m_s->server.exhausted());
        const QString path = m_dir.filePath(QStringLiteral("act.xlsx"));
        FillDocWorkbook(m, path, QDate(2026, 3, 10));
        XlsxTemplate sheet(path);
        const auto row = sheet.findCell(QStringLiteral("Итого"));
        QVERIFY(row);
        QCOMPARE(sheet.cellValue(row->first, 6).toDouble(), withoutVat);
        QCOMPARE(sheet.cellValue(row->first, 7).toDouble(), vat);
        QCOMPARE(sheet.cellValue(row->first, 8).toDouble(), total);
    }

    // A saved bill: the lines' total as «Итого:», the VAT it contains and «Всего к оплате:» in figures
    // under the sums, the number of its three lines with the total in "^TotalAmount", the total in words,
    // and the bank code's nine digits as a text.
    void billMatchesGolden() {
        const QString path = printBill(billHeader(), QStringLiteral("20"));
        QVERIFY(!path.isEmpty());
        test::compareWithGolden(test::printedDump(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("dacc_three_lines.txt"));
        QCOMPARE(test::cellsOffPaper(path), QStringList());
    }

    // A bill at rate 0 says it carries no VAT where the VAT would stand, with a dash for its sum, between
    // the lines' total and the total to pay; a signer without a name leaves no "()" by the line.
    void billWithoutVatSaysSo() {
        DataPacket header = billHeader();
        Row row = header.rows[0];
        row[header.fieldIndex(QStringLiteral("VAT"))] = Value(Currency::fromDouble(0));
        row[header.fieldIndex(QStringLiteral("Buh"))] = Value();
        header.rows = {row};
        const QString path = printBill(header, QStringLiteral("0"));
        QVERIFY(!path.isEmpty());
        XlsxTemplate sheet(path);
        const auto noVat = sheet.findCell(QStringLiteral("Без налога (НДС)"));
        QVERIFY(noVat);
        QCOMPARE(sheet.cellText(noVat->first, 8), QStringLiteral("-"));
        QCOMPARE(sheet.cellText(noVat->first - 1, 5), QStringLiteral("Итого:"));
        QCOMPARE(sheet.cellValue(noVat->first - 1, 8), Value(8240.5));
        QCOMPARE(sheet.cellText(noVat->first + 1, 5), QStringLiteral("Всего к оплате:"));
        QCOMPARE(sheet.cellValue(noVat->first + 1, 8), Value(8240.5));
        QVERIFY(!sheet.findCell(QStringLiteral("В т.ч. НДС:")));
        // No chief accountant named: no empty brackets beside the line.
        const auto buh = sheet.findCell(QStringLiteral("Главный бухгалтер"));
        QVERIFY(buh);
        QCOMPARE(sheet.cellText(buh->first, 5), QString());
        QCOMPARE(test::cellsOffPaper(path), QStringList());
    }

    // Would catch a recipient or bank too long for its merged cell printed as one line's height: the town
    // after the bank's name was cut off the paper; and the bank wrapped inside a word group («г. / Москва»).
    void billLongRequisitesGrowTheirRows() {
        DataPacket header = billHeader();
        Row row = header.rows[0];
        row[header.fieldIndex(QStringLiteral("Bank"))] =
            Value(QStringLiteral("ПАО «Банк Сбережений», г. Москва"));
        row[header.fieldIndex(QStringLiteral("OrgName"))] =
            Value(QStringLiteral("ООО «Торговый дом «Северный» и партнеры по оптовой торговле»"));
        header.rows = {row};
        const QString path = printBill(header, QStringLiteral("20"));
        QVERIFY(!path.isEmpty());
        QCOMPARE(test::cellsOffPaper(path), QStringList());
        XlsxTemplate sheet(path);
        QCOMPARE(sheet.cellText(4, 3), QStringLiteral("ПАО «Банк Сбережений», г.\u00A0Москва"));
    }
};

RAVEL_TEST_MAIN(tst_DocPrint)

} // namespace tst_docprint

#include "tst_docprint.moc"
