#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/DocPrinter.h"
#include "documents/model/AFModel.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"
#include "tests/support/WorkbookDump.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_tradedocprint {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;

const DateTime IssueDate = DateTime::fromDate(2026, 3, 12);

DataPacket currencies() {
    DataPacket p;
    p.fields = {{"id_DocCur", FieldType::Integer},
                {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50},
                {"Def", FieldType::Boolean}};
    p.rows.append({3, QStringLiteral("руб."), QStringLiteral("коп."), true});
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

class tst_TradeDocPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;
    QTemporaryDir m_dir;

    template <class Model>
    std::unique_ptr<Model> load(int id, const DataPacket& header, const DataPacket& lines) {
        m_s->server.rows(Model::docKind().headerProvider, header);
        m_s->server.rows(Model::docKind().linesProvider, lines);
        m_s->server.rows(provider::dsDocCurGetList, currencies());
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
        const auto m = load<AFModel>(5, vatInvoice(), vatInvoiceLines());
        const QString path = m_dir.filePath(QStringLiteral("af.xlsx"));
        FillDocWorkbook(*m, path, QDate(2026, 3, 12));
        test::compareWithGolden(test::dumpWorkbook(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("af_rate0.txt"));
    }
};

RAVEL_TEST_MAIN(tst_TradeDocPrint)

} // namespace tst_tradedocprint

#include "tst_tradedocprint.moc"
