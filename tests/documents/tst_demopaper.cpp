#include "core/TDM.h"
#include "core/model/ModelCheck.h"
#include "documents/DocPrinter.h"
#include "documents/model/BillModel.h"
#include "documents/model/CashReceiptOrderModel.h"
#include "documents/model/CompletionActModel.h"
#include "documents/model/ConsignmentNoteModel.h"
#include "documents/model/DeliveryNoteModel.h"
#include "documents/model/OffsetActModel.h"
#include "documents/model/PowerOfAttorneyModel.h"
#include "documents/model/VatInvoiceModel.h"
#include "documents/model/WHOrdModel.h"
#include "platform/data/Field.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/WorkbookDump.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace tst_demopaper {

using namespace ravel;

// The demo's sale of sugar (кг) and juice (шт) to «Ромашка»; its seeded documents have the ids of their
// kinds.
constexpr int Sale = 5;

using MakeModel = std::function<std::unique_ptr<DocModel>()>;

template <class M> MakeModel model() {
    return [] { return std::make_unique<M>(*DM); };
}

// The trade business's own firm as its record and default bank hold it.
const QString FirmAddress = QStringLiteral("127015, г. Москва, ул. Новодмитровская, д. 5, офис 12");
const QString FirmBank = QStringLiteral("ПАО «Банк Сбережений», г. Москва");

// The models of the document kinds in the order of their "Type", which the seeded samples' ids follow.
QVector<std::pair<const char*, MakeModel>> seededKinds() {
    return {{"bill", model<BillModel>()},
            {"offset act", model<OffsetActModel>()},
            {"VAT invoice", model<VatInvoiceModel>()},
            {"act", model<CompletionActModel>()},
            {"delivery note", model<DeliveryNoteModel>()},
            {"cash receipt order", model<CashReceiptOrderModel>()},
            {"power of attorney", model<PowerOfAttorneyModel>()},
            {"consignment note", model<ConsignmentNoteModel>()},
            {"warehouse order", model<WHOrdModel>()}};
}

// Where the papers find the firm's requisites: one document of each kind that prints them, as seeded or
// made new from the sale, with the texts its paper must hold.
struct FirmPaper {
    const char* name;
    MakeModel make;
    int docType;
    QStringList texts;
};

QVector<FirmPaper> firmPapers() {
    const QString requisites = FirmAddress + QStringLiteral(", р/с 40702810938000012345 в ") + FirmBank +
                               QStringLiteral(", БИК 044525225, корр/с 30101810400000000225");
    return {
        {"bill",
         model<BillModel>(),
         1,
         {QStringLiteral("Адрес: ") + FirmAddress, QStringLiteral("7715123456"),
          QStringLiteral("КПП: 771501001"), FirmBank, QStringLiteral("044525225"),
          QStringLiteral("40702810938000012345")}},
        {"VAT invoice",
         model<VatInvoiceModel>(),
         3,
         {QStringLiteral("Адрес: ") + FirmAddress, QStringLiteral("ИНН/КПП продавца: 7715123456/771501001"),
          QStringLiteral("ИНН/КПП покупателя: 7702000001/770201001")}},
        {"act", model<CompletionActModel>(), 4, {QStringLiteral("Адрес: ") + FirmAddress}},
        {"delivery note",
         model<DeliveryNoteModel>(),
         5,
         {QStringLiteral("ООО «Торговый дом «Северный», ИНН 7715123456, КПП 771501001, ") + requisites}},
        {"cash receipt order", model<CashReceiptOrderModel>(), 6, {QStringLiteral("ОКПО | 12345678")}},
        {"power of attorney",
         model<PowerOfAttorneyModel>(),
         7,
         {FirmAddress, QStringLiteral("Счет №40702810938000012345 в ") + FirmBank +
                           QStringLiteral(", БИК 044525225, корр. сч. 30101810400000000225")}},
        {"consignment note",
         model<ConsignmentNoteModel>(),
         8,
         {QStringLiteral("ООО «Торговый дом «Северный», ") + requisites}},
    };
}

class tst_DemoPaper : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    QTemporaryDir m_dir;

    // The document seeded with that id, or a new one of the operation.
    static std::unique_ptr<DocModel> open(const MakeModel& make, int doc, int oper = -1) {
        auto m = make();
        TDocPrintParams p;
        p.id_Doc = doc;
        p.id_Oper = oper;
        m->load(p, nullptr, nullptr);
        return m;
    }

    // The filled sheet's texts a row a line, its cells joined by " | " without the empty ones at its end,
    // no-break spaces read as blanks and the word joiners, which print nothing, left out.
    QStringList printed(DocModel& m) {
        const QString path = m_dir.filePath(QStringLiteral("paper.xlsx"));
        FillDocWorkbook(m, path, QDate(2026, 3, 12));
        QStringList lines = test::sheetTextLines(path);
        static const QRegularExpression emptyTail(QStringLiteral("( \\|\\s*)+$"));
        for (QString& line : lines) {
            line.replace(QChar(0x00A0), QLatin1Char(' '));
            line.remove(QChar(0x2060));
            line.remove(emptyTail);
        }
        return lines;
    }

    static QString lineHolding(const QStringList& lines, const QString& text) {
        for (const QString& line : lines)
            if (line.contains(text))
                return line;
        return QString();
    }

private Q_SLOTS:
    void initTestCase() {
        server::AppServer::Options o = test::TestServer::defaultOptions();
        o.demoExtras = true;
        m_server = std::make_unique<test::TestServer>(o);
        m_dm = std::make_unique<TDM>();
        QVERIFY(test::logIn(*m_dm, *m_server, QStringLiteral("admin"), QStringLiteral("admin")));
        SetDocTemplateDir(QStringLiteral(RAVEL_TEST_DATA "/../../../docs_templ"));
    }
    void cleanupTestCase() {
        SetDocTemplateDir(QString());
        m_dm.reset();
        m_server.reset();
    }

    void firmPrintsOnEveryPaper_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("seeded");
        const QVector<FirmPaper> papers = firmPapers();
        for (int i = 0; i < papers.size(); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("seeded ") + QLatin1String(papers[i].name))) << i << true;
            QTest::newRow(qPrintable(QStringLiteral("new ") + QLatin1String(papers[i].name))) << i << false;
        }
    }
    // Would catch a paper whose address, taxpayer codes or bank print blank although the firm's record and
    // its default bank hold them: the demo's seeded documents did, and a document made from the sale must
    // print them alike.
    void firmPrintsOnEveryPaper() {
        QFETCH(int, paper);
        QFETCH(bool, seeded);
        const FirmPaper p = firmPapers()[paper];
        const auto m = seeded ? open(p.make, p.docType) : open(p.make, -1, Sale);
        const QStringList lines = printed(*m);
        for (const QString& text : p.texts)
            QVERIFY2(!lineHolding(lines, text).isEmpty(),
                     qPrintable(text + QStringLiteral("\n\n") + lines.join('\n')));
    }

    // Would catch a delivery note whose consignor, chosen again from the list, prints without its INN and
    // KPP: the note keeps them in the name only.
    void chosenConsignorKeepsItsCodes() {
        const auto m = open(model<DeliveryNoteModel>(), -1, Sale);
        auto* note = dynamic_cast<DeliveryNoteModel*>(m.get());
        QVERIFY(note);
        const auto firm = [this](const char* column) {
            return m_server->scalar(
                QStringLiteral("SELECT %1 FROM Doc_Org WHERE id_Doc_Org = 1").arg(QLatin1String(column)));
        };
        note->applyOrg({Value(1), firm("OrgName"), firm("INN"), firm("KPP"), firm("Chif"), firm("Buh"),
                        firm("OKPO"), firm("OKPD"), firm("Address")});
        const QStringList lines = printed(*m);
        const QString consignor = firmPapers()[3].texts[0]; // the delivery note's
        QVERIFY2(!lineHolding(lines, consignor).isEmpty(), qPrintable(lines.join('\n')));
    }

    void everySeededDocumentPassesItsCheck_data() {
        QTest::addColumn<int>("doc");
        for (int doc = 1; doc <= 9; ++doc)
            QTest::newRow(seededKinds()[doc - 1].first) << doc;
    }
    // Would catch a seeded sample that cannot be saved as it stands: the power of attorney was refused
    // until its organisation was chosen again.
    void everySeededDocumentPassesItsCheck() {
        QFETCH(int, doc);
        const auto m = open(seededKinds()[doc - 1].second, doc);
        QCOMPARE(m->okCheck().text, QString());
        QCOMPARE(m->checkDoc().text, QString());
    }

    void measureCodesFromTheCatalog_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<QStringList>("lines");
        // The delivery note prints the measure and its code apart; the VAT invoice keeps "кг (166)" and
        // prints its code before its name.
        const QStringList note{QStringLiteral("1 | Сахар | кг | 166 | 10"),
                               QStringLiteral("2 | Сок яблочный | шт | 796 | 20")};
        const QStringList invoice{QStringLiteral("Сахар | 166 | кг | 10"),
                                  QStringLiteral("Сок яблочный | 796 | шт | 20")};
        QTest::newRow("new delivery note") << 5 << false << note;
        QTest::newRow("seeded delivery note") << 5 << true << note;
        QTest::newRow("new VAT invoice") << 3 << false << invoice;
        QTest::newRow("seeded VAT invoice") << 3 << true << invoice;
    }
    // Would catch «Код по ОКЕИ» and «Ед. изм., код» printed blank for measures whose names carry no code
    // in brackets although the catalog holds it (кг 166, шт 796).
    void measureCodesFromTheCatalog() {
        QFETCH(int, kind);
        QFETCH(bool, seeded);
        QFETCH(QStringList, lines);
        const auto m = seeded ? open(seededKinds()[kind - 1].second, kind)
                              : open(seededKinds()[kind - 1].second, -1, Sale);
        const QStringList paper = printed(*m);
        for (const QString& line : lines)
            QVERIFY2(!lineHolding(paper, line).isEmpty(),
                     qPrintable(line + QStringLiteral("\n\n") + paper.join('\n')));
    }

    void addedWareTakesItsMeasureCode_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mesName");
        QTest::addColumn<QString>("mesCode");
        QTest::newRow("delivery note") << 5 << QStringLiteral("шт") << QStringLiteral("796");
        QTest::newRow("VAT invoice") << 3 << QStringLiteral("шт (796)") << QString();
    }
    // "Добавить товар" takes the ware's measure with the catalog's code as a line of the operation does.
    void addedWareTakesItsMeasureCode() {
        QFETCH(int, kind);
        QFETCH(QString, mesName);
        QFETCH(QString, mesCode);
        const auto m = open(seededKinds()[kind - 1].second, -1, Sale);
        const qint64 juice =
            m_server->scalar(QStringLiteral("SELECT id_Goods FROM PL_Goods WHERE Name = 'Сок яблочный'"))
                .toInt();
        m->appendWare(juice, QStringLiteral("Сок яблочный"));
        ClientDataSet& lines = m->lines();
        lines.last();
        QCOMPARE(lines.fieldByName(QStringLiteral("MesName"))->asString(), mesName);
        if (const Field* code = lines.findField(QStringLiteral("MesCode")))
            QCOMPARE(code->asString(), mesCode);
    }

    void totalsWithoutVatSaySo_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("delivery note at 18%")
            << 5 << 18.0 << QStringList{QStringLiteral("Итого |  |  |  |  |  | 3350 | 603 | 3953")};
        QTest::newRow("delivery note at 0")
            << 5 << 0.0 << QStringList{QStringLiteral("Итого |  |  |  |  |  | 3953 | без НДС | 3953")};
        QTest::newRow("VAT invoice at 18%")
            << 3 << 18.0
            << QStringList{QStringLiteral("Всего к оплате |  |  |  |  |  |  | 603 | 3953"),
                           QStringLiteral("Налог от суммы по ставке документа |  |  |  |  |  |  | 603")};
        QTest::newRow("VAT invoice at 0")
            << 3 << 0.0
            << QStringList{QStringLiteral("Всего к оплате |  |  |  |  |  |  | без НДС | 3953"),
                           QStringLiteral("Налог от суммы по ставке документа |  |  |  |  |  |  | без НДС")};
        QTest::newRow("act at 18%") << 4 << 18.0
                                    << QStringList{QStringLiteral("Итого |  |  |  |  | 3350 | 603 | 3953"),
                                                   QStringLiteral("Итого с НДС: |  | 3953")};
        QTest::newRow("act at 0") << 4 << 0.0
                                  << QStringList{QStringLiteral("Итого |  |  |  |  | 3953 | без НДС | 3953"),
                                                 QStringLiteral("Итого без НДС: |  | 3953")};
        QTest::newRow("bill at 18%") << 1 << 18.0
                                     << QStringList{QStringLiteral(" |  |  |  | В т.ч. НДС: |  |  | 603")};
        QTest::newRow("bill at 0") << 1 << 0.0
                                   << QStringList{QStringLiteral(" |  |  |  | Без налога (НДС) |  |  | -")};
    }
    // Would catch a total that states a VAT of «0,00», or a total «с НДС», on a paper whose lines say
    // «без НДС»: at rate 0 the totals say what the lines say, as the bill's do; at 18% they state the sums.
    // The sale's 10 кг and 20 шт give no quantity total (it was «30»).
    void totalsWithoutVatSaySo() {
        QFETCH(int, kind);
        QFETCH(double, rate);
        QFETCH(QStringList, totals);
        auto m = open(seededKinds()[kind - 1].second, -1, Sale);
        auto* priced = dynamic_cast<TradeDocModel*>(m.get());
        QVERIFY(priced);
        priced->setVAT(Value(rate));
        const QStringList paper = printed(*m);
        for (const QString& line : totals)
            QVERIFY2(paper.contains(line), qPrintable(line + QStringLiteral("\n\n") + paper.join('\n')));
    }
};

RAVEL_TEST_MAIN(tst_DemoPaper)

} // namespace tst_demopaper

#include "tst_demopaper.moc"
