/*
 * Checks what the document list asks of the server and what it makes of the answers when documents
 * are deleted. A test queues the rows of the list, gives the model its operation and business,
 * loads it, and then looks at the parameters sent or at the outcome of the deletion. The answers
 * are used in the order they were queued, so the scripts follow the order of the requests: the
 * list, one answer for a document, and the list again.
 */
#include "common/Names.h"
#include "documents/model/DocListModel.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_doclistmodel {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;
namespace method = ravel::names::method;

// The list as "dsDocByOper" answers it: (Type, ID, number).
DataPacket docRows(const QVector<std::tuple<int, int, const char*>>& docs) {
    DataPacket p;
    p.fields = {{"Type", FieldType::Integer},         {"DocName", FieldType::String, 255},
                {"ID", FieldType::Integer},           {"Doc_Num", FieldType::String, 50},
                {"Doc_Date", FieldType::DateTime},    {"OrgName", FieldType::String, 255},
                {"ExtInfo", FieldType::String, 1000}, {"id_Oper", FieldType::Integer}};
    // The values go in by position and have to follow the field order above. Only kind, id and
    // number differ between documents; the date, the organisation and the operation are the same
    // for all of them.
    for (const auto& [type, id, number] : docs)
        p.rows.append({type, DocListModel::kindName(type), id, QString::fromUtf8(number),
                       Value(DateTime::fromDate(2026, 3, 1)), QStringLiteral("ООО «Альфа»"), Value(), 7});
    return p;
}

// The private slots are run by QtTest; parametersSent runs once for each row of its "_data" slot.
class tst_DocListModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;

private Q_SLOTS:
    // A new session for each run, so that no queued answer or recorded call is carried over.
    void init() { m_s = std::make_unique<ScriptedSession>(7); }

    // "dated" is the expectation that the period is shown and sent. The two flags tell the kinds
    // apart: index 4 asks for invoices alone, index 2 for warrants without invoices, and the index
    // of every kind raises both.
    void parametersSent_data() {
        QTest::addColumn<Value>("business");
        QTest::addColumn<int>("kindIndex");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<int>("invoiceFlag");
        QTest::addColumn<int>("warrantFlag");
        // A null business is not the same as 0: with null the days are left out, in the next row
        // with 0 they are sent.
        QTest::newRow("operation, every kind") << Value() << DocListModel::allKindsIndex() << false << 1 << 1;
        QTest::newRow("business 0, every kind")
            << Value(0) << DocListModel::allKindsIndex() << true << 1 << 1;
        QTest::newRow("business, invoices") << Value(2) << 4 << true << 1 << 0;
        QTest::newRow("negative business hides the days") << Value(-1) << 2 << false << 0 << 1;
    }
    // What the list sends: the days only with a business of 0 or more, the last one to its very end (a
    // document of 23:59 belongs to the period), one kind's flag or all of them.
    void parametersSent() {
        QFETCH(Value, business);
        QFETCH(int, kindIndex);
        QFETCH(bool, dated);
        QFETCH(int, invoiceFlag);
        QFETCH(int, warrantFlag);
        // The rows are empty because only the request matters, but an answer still has to be there
        // before load opens the list.
        m_s->server.rows(provider::dsDocByOper, docRows({}));
        DocListModel model(m_s->session);
        model.setParams(Value(55), business);
        QCOMPARE(model.periodShown(), dated);
        model.load(kindIndex, QDate(2026, 3, 1), QDate(2026, 3, 31));
        const Params& sent = m_s->server.openedParams().last();
        QCOMPARE(paramValue(sent, "@id_Oper"), Value(55));
        QCOMPARE(paramValue(sent, "@Doc_Invoice").toInt(), invoiceFlag);
        QCOMPARE(paramValue(sent, "@Doc_Warrant").toInt(), warrantFlag);
        const Value to = paramValue(sent, "@DateTo");
        // The days are passed to load in every row, so a null here shows that the model held them
        // back.
        QCOMPARE(to.isNull(), !dated);
        if (dated) {
            QCOMPARE(paramValue(sent, "@DateFrom").toDateTime(), DateTime::fromDate(2026, 3, 1));
            QCOMPARE(to.toDateTime(), DateTime::fromDate(2026, 3, 31, 23, 59, 59, 999));
        }
    }

    // Each answer of "DocDel" is read: a document deleted goes, one gone already and one refused are named,
    // the refused one and one the server raised an error for stay listed; the list is read again once.
    void deletionReadsEveryAnswer() {
        m_s->server.rows(provider::dsDocByOper,
                         docRows({{5, 11, "Н-1"}, {9, 12, "З-1"}, {6, 13, "П-1"}, {1, 14, "С-1"}}));
        DocListModel model(m_s->session);
        model.setParams(Value(55), Value());
        // The empty dates do no harm, as a null business keeps the days out of the request.
        model.load(DocListModel::allKindsIndex(), QDate(), QDate());
        // Four answers for four documents in list order: 1 is deleted, 0 was gone already, -1 is
        // refused for lack of rights, and the last raises an error that must not stop the run.
        m_s->server.answer(method::DocDel, 1);
        m_s->server.answer(method::DocDel, 0);
        m_s->server.answer(method::DocDel, -1);
        m_s->server.refuse(method::DocDel, QStringLiteral("Документ с кодом 14 другого вида"));
        // The answer for the reload after the deletion, with the two documents that are still
        // there.
        m_s->server.rows(provider::dsDocByOper, docRows({{6, 13, "П-1"}, {1, 14, "С-1"}}));
        const DocListDeletion done = model.deleteDocs({0, 1, 2, 3});
        QVector<QVector<Value>> sent;
        for (const auto& c : m_s->server.calls())
            if (c.method == method::DocDel)
                sent.append(c.args);
        QCOMPARE(sent, (QVector<QVector<Value>>{{5, 11}, {9, 12}, {6, 13}, {1, 14}}));
        // Only the refused document and the failed one are kept. The one already gone is reported
        // but has no row left to keep.
        QCOMPARE(done.kept, (QVector<DocListKey>{{6, 13}, {1, 14}}));
        QCOMPARE(done.report, QStringLiteral("Не удалены документы:\r\n"
                                             "Заявка на склад №З-1: документ уже удален\r\n"
                                             "Приходный ордер №П-1: нет прав на удаление\r\n"
                                             "Счет №С-1: Документ с кодом 14 другого вида"));
        QCOMPARE(model.count(), 2);
        QVERIFY(m_s->server.exhausted());
    }

    // With nothing marked the current row alone is deleted, and a clean run reports nothing.
    void deletesTheCurrentRowWhenNoneIsMarked() {
        m_s->server.rows(provider::dsDocByOper, docRows({{5, 11, "Н-1"}, {9, 12, "З-1"}}));
        DocListModel model(m_s->session);
        model.setParams(Value(55), Value());
        model.load(DocListModel::allKindsIndex(), QDate(), QDate());
        // Record numbers count from 1, unlike the row indexes given to deleteDocs, so this is the
        // second document, {9, 12}.
        model.rows().setRecNo(2);
        m_s->server.answer(method::DocDel, 1);
        m_s->server.rows(provider::dsDocByOper, docRows({{5, 11, "Н-1"}}));
        const DocListDeletion done = model.deleteDocs({});
        QCOMPARE(m_s->server.calls().last().args, (QVector<Value>{9, 12}));
        QVERIFY(done.report.isEmpty());
        QVERIFY(done.kept.isEmpty());
        // With 0 marked the question is about a single document, in line with the deletion of the
        // current row; 3 marked are counted.
        QCOMPARE(DocListModel::deleteQuestion(0), QStringLiteral("Удалить документ?"));
        QCOMPARE(DocListModel::deleteQuestion(3), QStringLiteral("Удалить 3 документов?"));
    }
};

RAVEL_TEST_GUILESS_MAIN(tst_DocListModel)

} // namespace tst_doclistmodel

#include "tst_doclistmodel.moc"
