#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/DocPrinter.h"
#include "documents/model/WarrantModel.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"
#include "tests/support/WorkbookDump.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_docprint {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;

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

class tst_DocPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init() {
        m_s = std::make_unique<ScriptedSession>(7);
        SetDocTemplateDir(QStringLiteral(RAVEL_TEST_DATA "/../../../docs_templ"));
    }
    void cleanup() {
        m_s.reset();
        SetDocTemplateDir(QString());
    }

    // The power of attorney cell by cell: the bank code with its leading zero inside the account line, no
    // blank after "№" and before the series' "№", an empty passport date after its prefix alone, the
    // validity date in words, one row per line and a formula-like name kept as text.
    void warrantMatchesGolden() {
        m_s->server.rows(provider::dsDoc_Warrant, warrantHeader());
        m_s->server.rows(provider::dsDoc_WarrantWare, warrantLines());
        WarrantModel m(m_s->session);
        TDocPrintParams p;
        p.id_Doc = 12;
        m.load(p, nullptr, nullptr);
        const QString path = m_dir.filePath(QStringLiteral("warrant.xlsx"));
        FillDocWorkbook(m, path, QDate(2026, 3, 10));
        test::compareWithGolden(test::dumpWorkbook(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("warrant_filled.txt"));
    }
};

RAVEL_TEST_MAIN(tst_DocPrint)

} // namespace tst_docprint

#include "tst_docprint.moc"
