#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/DocPrinter.h"
#include "documents/model/WHOrdModel.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/sheet/XlsxPackage.h"
#include "tests/documents/PrintCheck.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"
#include "tests/support/WorkbookDump.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_whordprint {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;

// A saved order shipped on Thursday 12.03.2026, printed on 10.03.2026: no forwarding agent, a comment of
// two lines typed with CR LF, and a ware whose name reads like a formula.
DataPacket printedHeader() {
    DataPacket p;
    p.fields = {{"id_WHOrd", FieldType::Integer},      {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer},   {"Doc_Num", FieldType::String, 50},
                {"Doc_Date", FieldType::DateTime},     {"Payer", FieldType::String, 255},
                {"Expeditor", FieldType::String, 255}, {"OpComment", FieldType::String, 1000}};
    p.rows.append({5, 30, 2, QStringLiteral("12"), DateTime::fromDate(2026, 3, 12),
                   QStringLiteral("ООО «Ромашка»"), Value(),
                   QStringLiteral("Забрать до обеда\r\nВъезд со двора, пропуск на проходной у охраны, "
                                  "машину ставить у второго подъезда склада")});
    return p;
}

DataPacket printedLines() {
    DataPacket p;
    p.fields = {{"id_WHOrdWare", FieldType::Integer},
                {"id_WHOrd", FieldType::Integer},
                {"WareName", FieldType::String, 255},
                {"MesName", FieldType::String, 255},
                {"Amount", FieldType::Float}};
    p.rows.append({1, 5, QStringLiteral("Сахар-песок"), QStringLiteral("кг"), 12.5});
    p.rows.append({2, 5, QStringLiteral("=D8*2"), QStringLiteral("мешок"), 3.0});
    p.rows.append({3, 5, QStringLiteral("Соль"), QStringLiteral("пачка"), 40.0});
    return p;
}

class tst_WHOrdPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;
    std::unique_ptr<WHOrdModel> m_model;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init() {
        m_s = std::make_unique<ScriptedSession>(7);
        m_s->session.FIO = QStringLiteral("Петров Пётр Петрович");
        m_s->server.rows(provider::dsDoc_WHOrd, printedHeader());
        m_s->server.rows(provider::dsDoc_WHOrdWare, printedLines());
        m_model = std::make_unique<WHOrdModel>(m_s->session);
        TDocPrintParams p;
        p.id_Doc = 5;
        m_model->load(p, nullptr, nullptr);
        SetDocTemplateDir(QStringLiteral(RAVEL_TEST_DATA "/../../../docs_templ"));
    }
    void cleanup() {
        m_model.reset();
        m_s.reset();
        SetDocTemplateDir(QString());
    }

    // The filled template cell by cell: the printing day after "от", the shipping date with its weekday, the
    // underscore line, the comment with line feeds only in a row grown to it, one row per line and the
    // formula-like name kept as text.
    void filledWorkbookMatchesGolden() {
        const QString path = m_dir.filePath(QStringLiteral("whord.xlsx"));
        FillDocWorkbook(*m_model, path, QDate(2026, 3, 10));
        test::compareWithGolden(test::printedDump(path), QStringLiteral(RAVEL_TEST_DATA),
                                QStringLiteral("whord_filled.txt"));
        QCOMPARE(test::cellsOffPaper(path), QStringList());
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        // The sheet holds no formula at all: "=D8*2" is a text.
        const XlsxPackage book = XlsxPackage::load(path);
        for (const QString& part : book.names())
            if (part.startsWith(QStringLiteral("xl/worksheets/")))
                QVERIFY2(!book.entry(part).contains("<f"), qPrintable(part));
    }

    void brokenTemplateLeavesNoFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << "Не найден шаблон документа";
        QTest::newRow("not a workbook") << QByteArray("PK\x03\x04 broken") << "Шаблон документа";
    }
    // A missing or broken template gives an error that names it and leaves no workbook behind.
    void brokenTemplateLeavesNoFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir templates;
        if (!content.isEmpty()) {
            QFile f(templates.filePath(QStringLiteral("WHOrd.xlsx")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        SetDocTemplateDir(templates.path());
        const QString path = m_dir.filePath(QStringLiteral("broken.xlsx"));
        try {
            FillDocWorkbook(*m_model, path, QDate(2026, 3, 10));
            QFAIL("a broken template was filled");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("WHOrd.xlsx")), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    }
};

RAVEL_TEST_MAIN(tst_WHOrdPrint)

} // namespace tst_whordprint

#include "tst_whordprint.moc"
