#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/DocPrinter.h"
#include "documents/model/ConsignmentNoteModel.h"
#include "documents/model/VatInvoiceModel.h"
#include "platform/data/Field.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/XlsxTemplate.h"
#include "tests/documents/PrintCheck.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"
#include "tests/support/WorkbookDump.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_tradedocprint {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;

const DateTime IssueDate = DateTime::fromDate(2026, 3, 12);

DataPacket currencies() {
    DataPacket p;
    p.fields = {{"id_DocCur", FieldType::Integer},         {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50}, {"Def", FieldType::Boolean},
                {"DocCurFullName", FieldType::String, 30}, {"NumberCode", FieldType::String, 3}};
    p.rows.append(
        {3, QStringLiteral("руб."), QStringLiteral("коп."), true, QStringLiteral("Российский рубль"), "643"});
    return p;
}

DataPacket noRates() {
    DataPacket p;
    p.fields = {{"Val", FieldType::String, 50}, {"DefDet", FieldType::Boolean}};
    p.rows.append({QStringLiteral("0"), true});
    return p;
}

// A saved VAT invoice of rate 0 from "ООО Альфа" with a payment document without a date.
DataPacket vatInvoice() {
    DataPacket p;
    p.fields = {{"id_AF", FieldType::Integer},
                {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer},
                {"id_Doc_Org", FieldType::Integer},
                {"id_DocCur", FieldType::Integer},
                {"Doc_Num", FieldType::String, 50},
                {"Doc_Date", FieldType::DateTime},
                {"ExtDocDate", FieldType::DateTime},
                {"VAT", FieldType::Currency, 2},
                {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50},
                {"INN", FieldType::Integer},
                {"KPP", FieldType::Integer},
                {"Bayer_INN", FieldType::Integer},
                {"Bayer_KPP", FieldType::Integer}};
    const std::pair<const char*, const char*> texts[] = {
        {"OrgName", "ООО Альфа"},      {"Address", "г. Москва, ул. Садовая, 1"},
        {"Sender_Name", "ООО Альфа"},  {"Sender_Address2", "г. Москва, склад №2"},
        {"RC_Name", "ООО Бета"},       {"RC_Address2", "г. Тверь, ул. Лесная, 5"},
        {"ExtDocNum", "П-7"},          {"Bayer_Name", "ООО Бета"},
        {"Bayer_Address", "г. Тверь"}, {"PBUL", nullptr},
        {"Chif", "Петров П.П."},       {"Buh", "Сидорова С.С."}};
    Row row{5,
            30,
            2,
            5,
            3,
            QStringLiteral("15"),
            IssueDate,
            Value(),
            Value(Currency::fromDouble(0)),
            QStringLiteral("руб."),
            QStringLiteral("коп."),
            7701234567LL,
            770101001,
            6901234567LL,
            Value()};
    for (const auto& [name, text] : texts) {
        p.fields.append({name, FieldType::String, 255});
        row.append(text ? Value(QString::fromUtf8(text)) : Value());
    }
    p.rows.append(row);
    return p;
}

DataPacket vatInvoiceLines() {
    DataPacket p;
    p.fields = {{"id_AFWare", FieldType::Integer},    {"id_AF", FieldType::Integer},
                {"WareName", FieldType::String, 255}, {"MesName", FieldType::String, 255},
                {"Amount", FieldType::Float},         {"SummWare", FieldType::Currency, 2},
                {"Country", FieldType::String, 255},  {"GTD", FieldType::String, 255}};
    p.rows.append({1, 5, QStringLiteral("Гвозди строительные"), QStringLiteral("кг (166)"), 10.0,
                   Value(Currency::fromDouble(1000)), QStringLiteral("Китай (156)"),
                   QStringLiteral("10702070/120326/0001234")});
    p.rows.append({2, 5, QStringLiteral("Доска"), QStringLiteral("шт (796)"), 3.0,
                   Value(Currency::fromDouble(234.5)), QStringLiteral("Россия (643)"), Value()});
    return p;
}

// A saved note of three lines, 1234.50 in all and 1.5 t gross; its consignee has no bank.
DataPacket note() {
    DataPacket p;
    p.fields = {{"id_WBill", FieldType::Integer},      {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer},   {"id_Doc_Org", FieldType::Integer},
                {"id_DocCur", FieldType::Integer},     {"Doc_Num", FieldType::String, 50},
                {"Doc_Date", FieldType::DateTime},     {"VAT", FieldType::Currency, 2},
                {"DocCurName", FieldType::String, 10}, {"DocCurPartName", FieldType::String, 50},
                {"BIK", FieldType::Integer},           {"RC_BIK", FieldType::Integer},
                {"Payer_BIK", FieldType::Integer},     {"OKPO", FieldType::String, 20}};
    Row row{6,
            30,
            2,
            5,
            3,
            QStringLiteral("21"),
            IssueDate,
            Value(),
            QStringLiteral("руб."),
            QStringLiteral("коп."),
            44525225,
            Value(),
            44030653,
            QStringLiteral("12345678")};
    const std::pair<const char*, const char*> texts[] = {{"OrgName", "ООО Альфа"},
                                                         {"Address", "г. Москва"},
                                                         {"Bank", "ПАО «Банк»"},
                                                         {"Acc", "40702810000000000001"},
                                                         {"CorAcc", "30101810400000000225"},
                                                         {"RC_Name", "ООО Бета"},
                                                         {"RC_Address", "г. Тверь"},
                                                         {"RC_Bank", nullptr},
                                                         {"RC_Acc", nullptr},
                                                         {"RC_CorAcc", nullptr},
                                                         {"Payer_Name", "АО Гамма"},
                                                         {"Payer_Address", "г. Тула"},
                                                         {"Payer_Bank", "Банк Г"},
                                                         {"Payer_Acc", "40702810000000000002"},
                                                         {"Payer_CorAcc", nullptr},
                                                         {"Buh", "Сидорова С.С."},
                                                         {"Checker_Name", "Петров П.П."},
                                                         {"Checker_post", "директор"},
                                                         {"Puter_Name", "Кузнецов К.К."},
                                                         {"Puter_post", "кладовщик"}};
    for (const auto& [name, text] : texts) {
        p.fields.append({name, FieldType::String, 255});
        row.append(text ? Value(QString::fromUtf8(text)) : Value());
    }
    p.rows.append(row);
    return p;
}

// Lines without a mass (and without places) give the note none.
DataPacket noteLines(int count, bool withMass = true) {
    DataPacket p;
    p.fields = {{"id_WBillWare", FieldType::Integer}, {"id_WBill", FieldType::Integer},
                {"WareName", FieldType::String, 255}, {"MesName", FieldType::String, 255},
                {"Code", FieldType::String, 20},      {"PRCNum", FieldType::String, 50},
                {"Articul", FieldType::String, 50},   {"CardNum", FieldType::String, 50},
                {"PackType", FieldType::String, 50},  {"Amount", FieldType::Float},
                {"PalaceCount", FieldType::Float},    {"Brutto", FieldType::Float},
                {"SummWare", FieldType::Currency, 2}};
    const double sums[] = {1000, 234.5, 0};
    const double masses[] = {1.2, 0.3, 0};
    for (int i = 0; i < count; ++i)
        p.rows.append({i + 1, 6, QStringLiteral("Товар %1").arg(i + 1), QStringLiteral("шт"),
                       QStringLiteral("К%1").arg(i + 1), QStringLiteral("П-1"),
                       QStringLiteral("А%1").arg(i + 1), QString::number(100 + i), QStringLiteral("ящик"),
                       2.0, withMass ? Value(1.0) : Value(),
                       !withMass ? Value() : Value(i < 3 ? masses[i] : 0.0),
                       Value(Currency::fromDouble(i < 3 ? sums[i] : 1.0))});
    return p;
}

// Pages written to a PDF, counted the way a reader finds them: one page object each.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(page));
}

class tst_TradeDocPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;
    QTemporaryDir m_dir;

    template <class Model>
    std::unique_ptr<Model> load(int id, const DataPacket& header, const DataPacket& lines,
                                const DataPacket& docCurrencies = currencies()) {
        m_s->server.rows(Model::docKind().headerProvider, header);
        m_s->server.rows(Model::docKind().linesProvider, lines);
        m_s->server.rows(provider::dsDocCurGetList, docCurrencies);
        m_s->server.rows(provider::dsOrgDet, noRates());
        auto m = std::make_unique<Model>(m_s->session);
        TDocPrintParams p;
        p.id_Doc = id;
        m->load(p, nullptr, nullptr);
        return m;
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

    // The VAT invoice cell by cell: the seller spelt out, both INN/KPP pairs, the payment document without
    // its date, rate 0 as no VAT in the header and on every line, the lines' measure and country codes
    // apart, the totals as numbers.
    void vatInvoiceMatchesGolden() {
        const auto m = load<VatInvoiceModel>(5, vatInvoice(), vatInvoiceLines());
        const QString path = m_dir.filePath(QStringLiteral("af.xlsx"));
        FillDocWorkbook(*m, path, QDate(2026, 3, 12));
        test::compareWithGolden(test::printedDump(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("af_rate0.txt"));
        QCOMPARE(test::cellsOffPaper(path), QStringList());
    }

    // The note cell by cell: 1234.50 in words with the currency and its fractional unit, three lines in
    // words, the requisites lines (a consignee without a bank shows its name and address only), 1.5 t
    // gross in figures and words, and the dash line of a note that fits one page.
    void noteMatchesGolden() {
        const auto m = load<ConsignmentNoteModel>(6, note(), noteLines(3));
        const QString path = m_dir.filePath(QStringLiteral("wbill.xlsx"));
        FillDocWorkbook(*m, path, QDate(2026, 3, 12));
        test::compareWithGolden(test::printedDump(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("wbill_1234_50.txt"));
        QCOMPARE(test::cellsOffPaper(path), QStringList());
    }

    // A note whose lines give no mass and no places: the mass in the totals row, in figures and in words
    // and the places' total stay blank for the hand instead of printing "0", "0,000 Ноль 00".
    void noteWithoutMassMatchesGolden() {
        const auto m = load<ConsignmentNoteModel>(6, note(), noteLines(2, false));
        const QString path = m_dir.filePath(QStringLiteral("wbill.xlsx"));
        FillDocWorkbook(*m, path, QDate(2026, 3, 12));
        test::compareWithGolden(test::printedDump(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("wbill_no_mass.txt"));
        QCOMPARE(test::cellsOffPaper(path), QStringList());
    }

    // The VAT invoice names its currency in full with its code; a currency the list gives no full name
    // or code for prints its short name alone.
    void vatInvoiceNamesItsCurrency() {
        const auto m = load<VatInvoiceModel>(5, vatInvoice(), vatInvoiceLines());
        QCOMPARE(m->currencyLine(), QStringLiteral("Валюта: наименование, код Российский рубль, 643"));
        DataPacket shortOnly = currencies();
        shortOnly.fields.resize(4);
        Row row = shortOnly.rows[0];
        row.resize(4);
        shortOnly.rows = {row};
        const auto plain = load<VatInvoiceModel>(5, vatInvoice(), vatInvoiceLines(), shortOnly);
        QCOMPARE(plain->currencyLine(), QStringLiteral("Валюта: наименование, код руб."));
    }

    // Would catch a lines template whose continuation pages print the lines without the table's head: its
    // print titles are the head row, the one above the lines' row.
    void linesTemplatesRepeatTheirHeadRow_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"AF", "DAcc", "FinalAct", "Inv", "Warrant", "WayBill", "WHOrd"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void linesTemplatesRepeatTheirHeadRow() {
        QFETCH(QString, name);
        const QString path = QDir(DocTemplateDir()).filePath(name + QStringLiteral(".xlsx"));
        XlsxTemplate sheet(path);
        const auto lines = sheet.findCell(QStringLiteral("^WareName"));
        QVERIFY(lines);
        const SheetLayout layout = SheetLayout::of(sheet);
        const auto& setup = layout.content().pageSetup();
        QCOMPARE(setup.titleFirstRow, lines->first - 1);
        QCOMPARE(setup.titleLastRow, lines->first - 1);
    }

    // A note of three pages says two more pages follow, and its printout has those three pages.
    void longNoteCountsItsPages() {
        const auto m = load<ConsignmentNoteModel>(6, note(), noteLines(95));
        const QString path = m_dir.filePath(QStringLiteral("long.xlsx"));
        FillDocWorkbook(*m, path, QDate(2026, 3, 12));
        XlsxTemplate sheet(path);
        const SheetLayout layout = SheetLayout::of(sheet);
        QCOMPARE(layout.pageCount(), 3);
        // The pages the lines run on to start with the table's head row again.
        const auto head = sheet.findCell(QStringLiteral("Код продукции"));
        QVERIFY(head);
        for (int page = 1; page < layout.pageCount(); ++page)
            QCOMPARE(layout.page(page).shownRows(layout).value(0), head->first);
        const auto label = sheet.findCell(QStringLiteral("Накладная имеет продолжение на"));
        QVERIFY(label);
        QCOMPARE(sheet.cellText(label->first, 6), QStringLiteral("Два"));
        const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
        layout.writePdf(pdf);
        QCOMPARE(pdfPages(pdf), 3);
    }
};

RAVEL_TEST_MAIN(tst_TradeDocPrint)

} // namespace tst_tradedocprint

#include "tst_tradedocprint.moc"
