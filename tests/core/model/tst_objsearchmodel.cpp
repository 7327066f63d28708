#include "common/Names.h"
#include "core/model/ObjSearchModel.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_objsearchmodel {

using namespace ravel;
using ravel::test::ScriptedConnection;

// Which objects the object choice offers, without a server: the business restriction, the local filter by
// the typed text, and when the list is read at all.
class tst_ObjSearchModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsOffered_data();
    void rowsOffered();
    void searchAsksByNameOnly();
};

// Two businesses' cash desks and accounts and one account of no business.
DataPacket objects() {
    DataPacket p;
    p.fields = {{QStringLiteral("ID"), FieldType::Integer},
                {QStringLiteral("Name"), FieldType::String, 255},
                {QStringLiteral("id_bsn"), FieldType::Integer}};
    p.rows.append({1, QStringLiteral("Касса"), 1});
    p.rows.append({2, QStringLiteral("Расчетный счет"), 1});
    p.rows.append({3, QStringLiteral("Касса"), 2});
    p.rows.append({4, QStringLiteral("Общий счет"), Value()});
    return p;
}

QList<qint64> shownIds(ClientDataSet& rows) {
    QList<qint64> ids;
    for (rows.first(); !rows.eof(); rows.next())
        ids.append(rows.fieldByName(QStringLiteral("ID"))->asInteger());
    return ids;
}

// Catches another business's rows offered, the shared rows hidden, a typed text that is not matched
// case-insensitively, and a server search's answer narrowed again by the text (the server already matched
// it, perhaps by another rule than "contains") unless a business narrows it anyway.
void tst_ObjSearchModel::rowsOffered_data() {
    QTest::addColumn<int>("minLength");
    QTest::addColumn<qint64>("business");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint64>>("shown");
    QTest::newRow("all, nothing typed") << 0 << qint64(-1) << QString() << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("all, typed in lower case") << 0 << qint64(-1) << "касса" << QList<qint64>{1, 3};
    QTest::newRow("blanks typed match all") << 0 << qint64(-1) << "  " << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("one business and the shared") << 0 << qint64(1) << QString() << QList<qint64>{1, 2, 4};
    QTest::newRow("one business, typed") << 0 << qint64(1) << "СЧЕТ" << QList<qint64>{2, 4};
    QTest::newRow("searched on the server") << 3 << qint64(-1) << "касса" << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("searched, one business") << 3 << qint64(2) << "касса" << QList<qint64>{3};
}

void tst_ObjSearchModel::rowsOffered() {
    QFETCH(int, minLength);
    QFETCH(qint64, business);
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, shown);
    ScriptedConnection server;
    server.rows(names::provider::dsObj, objects());
    ObjSearchModel model(&server, 2, minLength, business);
    if (minLength > 0) {
        model.search(typed);
    } else {
        model.openFor(4);
        model.setFilterText(typed);
    }
    QCOMPARE(shownIds(model.rows()), shown);
    QCOMPARE(model.hasRows(), !shown.isEmpty());
}

// Catches a list read before the first search where the server must search, and a search that still
// narrows by the id it was opened with.
void tst_ObjSearchModel::searchAsksByNameOnly() {
    ScriptedConnection server;
    ObjSearchModel model(&server, 2, 3, -1);
    model.openFor(-1);
    QVERIFY(server.opened().isEmpty());
    QVERIFY(!model.hasRows());

    server.rows(names::provider::dsObj, objects());
    model.search(QStringLiteral("касса"));
    QCOMPARE(server.opened(), QStringList{names::provider::dsObj});
    QCOMPARE(model.rows().param(QStringLiteral("@Name")).toString(), QStringLiteral("касса"));
    QVERIFY(model.rows().param(QStringLiteral("@ID")).isNull());
    QCOMPARE(model.rows().param(QStringLiteral("@id_Obj")).toInt(), 2);
    QCOMPARE(model.currentId(), qint64(1));
    QCOMPARE(model.currentName(), QStringLiteral("Касса"));
}

RAVEL_TEST_GUILESS_MAIN(tst_ObjSearchModel)

} // namespace tst_objsearchmodel

#include "tst_objsearchmodel.moc"
