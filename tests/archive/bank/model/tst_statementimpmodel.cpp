#include "archive/bank/model/StatementImpModel.h"
#include "archive/bank/readers/StatementReader.h"
#include "common/ImportPacks.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/RowPack.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_statementimpmodel {

using namespace ravel;
using ravel::test::ScriptedConnection;
namespace method = ravel::names::method;

// The bank statement import without its window: what the preview shows of a payment is what the model sends
// for it, and a reading that fails leaves no rows of an earlier file behind.

const QString Own = QStringLiteral("40702810000000000001");

QString statement(const QStringList& payments) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><STATEMENTS>") +
           payments.join(QString()) + QStringLiteral("</STATEMENTS>");
}

QString payment(const QString& doc, const QString& sender, const QString& name, const QString& comment) {
    return QStringLiteral(
               "<STATEMENT><DOCNO>%1</DOCNO><REGDATE>05.03.2025</REGDATE><AMOUNTPAYRUB>100"
               "</AMOUNTPAYRUB><SENDERACC>%2</SENDERACC><SENDERNAME>%3</SENDERNAME><RECIPIENTNAME>%3"
               "</RECIPIENTNAME><TRANSACTIONCOMMENT>%4</TRANSACTIONCOMMENT></STATEMENT>")
        .arg(doc, sender, name, comment);
}

// The server's answer to a batch: one new operation number per payment.
Value created(const QVector<qint64>& ids) {
    QVector<Row> rows;
    for (qint64 id : ids)
        rows.append({Value(id)});
    return Value(RowPack::pack(1, rows));
}

class tst_StatementImpModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previewNamesAreTheNamesSent();
    void failedReadingLeavesNoRows();

private:
    QString write(const QString& name, const QString& text) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            qFatal("cannot write the fixture");
        return path;
    }

    QTemporaryDir m_dir;
};

// Catches a preview that shows the statement's name while the import sends the naming rules' one (a
// nameless fee, a cash cheque payout under a person's name), or the other way round.
void tst_StatementImpModel::previewNamesAreTheNamesSent() {
    ScriptedConnection server;
    DataModule session;
    session.rsCA = &server;
    StatementImpModel model(session);
    model.business = 3;
    model.account = 2;
    model.accountName = QStringLiteral("Расчетный счет");
    model.ownAccount = Own;
    model.fileName = write(QStringLiteral("st.xml"),
                           statement({payment("1", Own, "ООО «Ромашка»", "Оплата"),
                                      payment("2", Own, "Иванов И.И.", "Выплаты по денежному чеку 7"),
                                      payment("3", "407", "", "Комиссия за ведение счета")}));
    model.read();
    const QStringList payees{QStringLiteral("ООО «Ромашка»"), QStringLiteral("Выплаты по денежному чеку"),
                             QStringLiteral("Банк - Комиссия за ведение счета")};
    QCOMPARE(model.rows().size(), 3);
    QStringList shown;
    for (int i = 0; i < model.rows().size(); ++i)
        shown << model.payee(i);
    QCOMPARE(shown, payees);
    QCOMPARE(model.rowsFile(), model.fileName);

    server.answer(QString(method::DCh_Oper_SolmarList), created({41, 42, 43}));
    const StatementImpModel::Result r = model.importRows();
    QCOMPARE(r.numbers, (QStringList{"41", "42", "43"}));
    QCOMPARE(server.methods(), (QStringList{"BeginTruns", method::DCh_Oper_SolmarList, "CommitTrans"}));
    const QVector<Value>& args = server.calls()[1].args;
    const std::optional<QVector<Row>> sent = RowPack::unpack(
        args[3].asBytes(), QVector<RowPack::Column>(importpack::PaymentColumns, {0x1F, 4000}));
    QVERIFY(sent);
    QStringList names;
    for (const Row& row : *sent)
        names << row[importpack::PayName].toString();
    QCOMPARE(names, payees);
}

// Catches the rows of an earlier file kept (and offered for import again) when the next file is refused.
void tst_StatementImpModel::failedReadingLeavesNoRows() {
    ScriptedConnection server;
    DataModule session;
    session.rsCA = &server;
    StatementImpModel model(session);
    model.ownAccount = Own;
    model.fileName =
        write(QStringLiteral("good.xml"), statement({payment("1", "407", "ИП Новый", "Оплата")}));
    model.read();
    QCOMPARE(model.rows().size(), 1);
    model.fileName = write(QStringLiteral("page.html"), QStringLiteral("<html><body>Новости</body></html>"));
    QVERIFY_THROWS_EXCEPTION(StatementError, model.read());
    QVERIFY(model.rows().isEmpty());
    QVERIFY(model.rowsFile().isEmpty());
    QVERIFY(server.calls().isEmpty());
}

RAVEL_TEST_GUILESS_MAIN(tst_StatementImpModel)

} // namespace tst_statementimpmodel

#include "tst_statementimpmodel.moc"
