#include "core/model/ServerTransBatch.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_servertransbatch {

using namespace ravel;
using ravel::test::ScriptedSession;

const QString Children = QStringLiteral("dsChildren");
const QString MakeParent = QStringLiteral("Test_MakeParent");

// Rows of a new parent saved in one request with the call that makes it: the rows take the id it answers.
class tst_ServerTransBatch : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;
    ClientDataSet m_rows;

    // Three new rows, the second hidden by the filter.
    void newRows() {
        DataPacket empty;
        empty.fields = {{"id", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                        {"id_Parent", FieldType::Integer},
                        {"v", FieldType::String, 20}};
        m_s->server.rows(Children, empty);
        m_rows.setProvider(&m_s->server, Children);
        m_rows.open();
        for (const char* text : {"первая", "скрытая", "третья"}) {
            m_rows.append();
            m_rows.fieldByName("v")->setValue(QString::fromUtf8(text));
            m_rows.post();
        }
        m_rows.onFilterRecord = [](ClientDataSet& ds) {
            return ds.fieldByName("v")->asString() != QStringLiteral("скрытая");
        };
        m_rows.setFiltered(true);
    }

    QVector<Value> column(const char* field) {
        QVector<Value> out;
        m_rows.setFiltered(false);
        for (int r = 0; r < m_rows.recordCount(); ++r)
            out.append(m_rows.valueAt(r, m_rows.fieldIndex(field)));
        m_rows.setFiltered(true);
        return out;
    }

private Q_SLOTS:
    void init() {
        m_s = std::make_unique<ScriptedSession>(7);
        m_rows.close();
        m_rows.clearFields();
        m_rows.onFilterRecord = nullptr;
        m_rows.setFiltered(false);
    }

    void rowsTakeTheAnsweredKey_data() {
        QTest::addColumn<bool>("byKeys");
        // The server answers a row stored as sent by its new id alone; the key set into it is then the
        // client's to put in.
        QTest::newRow("rows answered by their ids") << true;
        QTest::newRow("rows answered whole") << false;
    }
    void rowsTakeTheAnsweredKey() {
        QFETCH(bool, byKeys);
        newRows();
        m_s->server.answer(MakeParent, 42);
        ApplyResult stored;
        stored.applied.resize(3);
        if (byKeys) {
            stored.keys = {101, 102, 103};
            stored.keyField = 0;
        } else {
            stored.applied = {{101, 42, "первая"}, {102, 42, "скрытая"}, {103, 42, "третья"}};
        }
        m_s->server.applyAnswer(Children, stored);

        ServerTransBatch batch(&m_s->server);
        const int parent = batch.Call(MakeParent, {});
        batch.ApplyUnder(m_rows, QStringLiteral("id_Parent"), parent);
        QVERIFY(batch.Commit());
        QCOMPARE(m_s->server.batches(), 1);
        // Sent without the key, set into every row, the hidden one too, before they were stored.
        for (const RowChange& c : m_s->server.applied().last().changes.changes)
            QCOMPARE(c.newValues[1], Value(42));
        QCOMPARE(column("id_Parent"), (QVector<Value>{42, 42, 42}));
        QCOMPARE(column("id"), (QVector<Value>{101, 102, 103}));
        QCOMPARE(m_rows.changeCount(), 0);
        QCOMPARE(m_rows.recordCount(), 2);
    }

    // A refused row stops the request: the rows keep their changes and no key, to be sent again.
    void refusedRowsKeepTheirChanges() {
        newRows();
        m_s->server.answer(MakeParent, 42);
        ApplyResult refused;
        refused.errors.append({1, QStringLiteral("нет места")});
        m_s->server.applyAnswer(Children, refused);
        ServerTransBatch batch(&m_s->server);
        const int parent = batch.Call(MakeParent, {});
        const int rows = batch.ApplyUnder(m_rows, QStringLiteral("id_Parent"), parent);
        QVERIFY(!batch.Commit());
        QCOMPARE(batch.Stopped(), rows);
        QCOMPARE(m_rows.lastApplyResult().errors.value(0).message, QStringLiteral("нет места"));
        QCOMPARE(column("id_Parent"), (QVector<Value>{Value(), Value(), Value()}));
        QCOMPARE(m_rows.changeCount(), 3);
        QCOMPARE(m_s->server.heldTransactions(), 0);
    }

    // One method on four rows of arguments as one item: the row refused, or answering other than
    // expected, stops the batch and is the one named.
    void callRowsStopAtTheirRow_data() {
        QTest::addColumn<int>("refusedAt"); // -1: none
        QTest::addColumn<int>("otherAt");   // the row answering 0; -1: none
        QTest::addColumn<int>("stoppedRow");
        QTest::newRow("every row as expected") << -1 << -1 << -1;
        QTest::newRow("the second row refused") << 1 << -1 << 1;
        QTest::newRow("the third row answering otherwise") << -1 << 2 << 2;
    }
    void callRowsStopAtTheirRow() {
        QFETCH(int, refusedAt);
        QFETCH(int, otherAt);
        QFETCH(int, stoppedRow);
        for (int row = 0; row < 4; ++row) {
            if (row == refusedAt)
                m_s->server.refuse(MakeParent, QStringLiteral("отказ строки"));
            else
                m_s->server.answer(MakeParent, row == otherAt ? 0 : 1);
        }
        ServerTransBatch batch(&m_s->server);
        QVERIFY_THROWS_EXCEPTION(Error, batch.CallRows(MakeParent, {}));
        const int item =
            batch.CallRows(MakeParent, {{Value(1)}, {Value(2)}, {Value(3)}, {Value(4)}}, Value(1));
        QCOMPARE(batch.Commit(), stoppedRow < 0);
        QCOMPARE(batch.Stopped(), stoppedRow < 0 ? ServerTransBatch::None : item);
        QCOMPARE(batch.StoppedRow(), stoppedRow);
        QCOMPARE(batch.ErrorText(), refusedAt >= 0 ? QStringLiteral("отказ строки") : QString());
        QCOMPARE(m_s->server.methods().count(MakeParent), stoppedRow < 0 ? 4 : stoppedRow + 1);
        QCOMPARE(m_s->server.calls()[2].args, QVector<Value>{Value(2)});
        QCOMPARE(m_s->server.heldTransactions(), 0);
    }
};

RAVEL_TEST_GUILESS_MAIN(tst_ServerTransBatch)

} // namespace tst_servertransbatch

#include "tst_servertransbatch.moc"
