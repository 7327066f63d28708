#include "archive/frame/TfArc.h"
#include "core/TDM.h"
#include "operations/OperEditorFactory.h"
#include "operations/finance/FinanceEditors.h"
#include "operations/ware/WareEditors.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/archive/PriceEditor.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>

namespace tst_visaarc {

using namespace ravel;

// The archive's "Визировать выделенное" over three demo operations of the trade business, in a real frame
// against the test server, with one check of the middle operation's editor speaking: those before it are
// visaed, the user reads which operation was refused and why and chooses whether the rest goes on, and the
// batch ends with how many were visaed and which were not. In date order: 1 a finance
// opening balance, 2 a ware opening balance, 3 a purchase from a representative, 4 a payment to it from the
// bank, 5 a visaed sale, 6 a receipt into the cash box, 7 an expense without a recipient, 8 a transfer from
// the bank to the cash box. Editors are stand-ins that visa an unchanged operation, or refuse it.

class VisaEditor : public PriceEditor {
    Q_OBJECT
public:
    bool SaveProp() override { return true; }
    bool GetbtnVisaEnabled() override { return true; }
};

class RefusingEditor : public VisaEditor {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Проверка редактора");
    static inline const QString Text = QStringLiteral("Редактор отказал");
    bool PrevViza(QString& text, QString& caption) override {
        text = Text;
        caption = Caption;
        return false;
    }
};

class tst_VisaArc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void batchStopsAtTheFirstRefusal_data();
    void batchStopsAtTheFirstRefusal();
    void editorsOwnCheckRefuses_data();
    void editorsOwnCheckRefuses();

private:
    TfArc* openFrame();
    QString serverState(const QList<qint64>& opers) const;

    std::optional<test::ClientCase> m_case;
};

void tst_VisaArc::init() {
    m_case.emplace();
    PriceEditor::made() = 0;
}

void tst_VisaArc::cleanup() {
    QList<QPointer<QWidget>> editors;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<IOper*>(w))
            editors << w;
    // An editor may take a window of its own along.
    for (const QPointer<QWidget>& w : editors)
        delete w.data();
    m_case.reset();
}

TfArc* tst_VisaArc::openFrame() {
    return test::hostArcFrame(m_case->host.get());
}

QString tst_VisaArc::serverState(const QList<qint64>& opers) const {
    QString s;
    for (qint64 oper : opers)
        s += m_case->server
                 ->scalar("SELECT CASE WHEN CheckDate IS NOT NULL THEN 'V' ELSE '-' END FROM op_Oper2 "
                          "WHERE id_Oper = ?",
                          {oper})
                 .toString();
    return s;
}

void tst_VisaArc::batchStopsAtTheFirstRefusal_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("change"); // statements run before the frame opens
    QTest::addColumn<bool>("refusingEditor");
    QTest::addColumn<QList<qint64>>("selection");
    QTest::addColumn<bool>("goOn"); // the answer to "go on with the rest?"
    QTest::addColumn<QString>("after");
    // The boxes after the confirmation, "{N}" standing for operation N's number and date.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("editors"); // editors opened

    const QStringList none;
    const auto sql = [](const char* statement) { return QStringList{QString::fromUtf8(statement)}; };
    const auto ask = [](qint64 oper, const QString& reason) {
        return QStringLiteral("Операция {%1} не завизирована:\r\n%2\r\n\r\nПродолжить визирование остальных "
                              "операций?")
            .arg(oper)
            .arg(reason);
    };
    const auto done = [](int visaed, int of, const QStringList& left = {}) {
        QString text = QStringLiteral("Завизировано операций: %1 из %2.").arg(visaed).arg(of);
        if (!left.isEmpty())
            text += QStringLiteral("\r\nНе завизированы:\r\n") + left.join(QStringLiteral("\r\n"));
        return text;
    };
    const QString stopped = QStringLiteral("визирование остановлено до неё");
    const QString noCA = QStringLiteral("У представителя не выбран контрагент");
    QTest::newRow("every operation passes") << "admin" << none << false << QList<qint64>{3, 4, 6} << true
                                            << "VVV" << QStringList{done(3, 3)} << 0;
    QTest::newRow("a visaed row") << "admin" << none << false << QList<qint64>{4, 5, 6} << true << "VVV"
                                  << QStringList{done(2, 2)} << 0;
    QTest::newRow("a row of a closed day is named")
        << "admin"
        << sql("INSERT INTO DD_Day (id_business, DayDate, State) SELECT id_business, "
               "day_of(DateCreate) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = 3")
        << false << QList<qint64>{3, 4, 6} << true << "-VV"
        << QStringList{done(2, 3, {"{3}: день операции закрыт"})} << 0;
    QTest::newRow("representative without its counterparty, stopped")
        << "admin" << sql("UPDATE op_Oper2 SET id_ContrAgent = NULL WHERE id_Oper = 3") << false
        << QList<qint64>{1, 3, 4} << false << "V--"
        << QStringList{ask(3, noCA), done(1, 3, {"{3}: " + noCA, "{4}: " + stopped})} << 1;
    QTest::newRow("representative without its counterparty, gone on")
        << "admin" << sql("UPDATE op_Oper2 SET id_ContrAgent = NULL WHERE id_Oper = 3") << false
        << QList<qint64>{1, 3, 4} << true << "V-V" << QStringList{ask(3, noCA), done(2, 3, {"{3}: " + noCA})}
        << 0;
    const QString incomplete =
        QStringLiteral("Данные по операции введены не полностью.\r\nВизирование невозможно");
    QTest::newRow("sides not complete")
        << "admin"
        << sql("UPDATE op_Oper2 SET id_Repr = NULL, id_Repr_Ex = 2, id_Acc_Ext = 1 WHERE id_Oper = 4")
        << false << QList<qint64>{3, 4, 6} << false << "V--"
        << QStringList{ask(4, incomplete), done(1, 3, {"{4}: " + incomplete, "{6}: " + stopped})} << 1;
    // The last operation has no rest to ask about: its reason comes with the count.
    const QString noCurrency = QStringLiteral("Не выбрана валюта расчета\r\nВизирование невозможно");
    QTest::newRow("no settlement currency, the last one")
        << "admin"
        << QStringList{"UPDATE op_Oper2 SET Id_CurrencyOper = NULL WHERE id_Oper = 3",
                       "UPDATE op_OperWare SET PriceOper_m4 = 0 WHERE id_Oper = 3"}
        << false << QList<qint64>{1, 3} << true << "V-" << QStringList{done(1, 2, {"{3}: " + noCurrency})}
        << 1;
    const QString stock =
        QStringLiteral("Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара "
                       "\"Сок яблочный\" -20 шт\r\nВы хотите списать 50 шт");
    QTest::newRow("stock short") << "admin" << sql("UPDATE op_Oper2 SET OperTypeIn = 0 WHERE id_Oper = 3")
                                 << false << QList<qint64>{1, 3, 4} << false << "V--"
                                 << QStringList{ask(3, stock),
                                                done(1, 3, {"{3}: " + stock, "{4}: " + stopped})}
                                 << 1;
    // An opening balance in the middle: named with its reason, and the rest visaed when the user goes on.
    const QString opening = QStringLiteral("Остатки товаров на начало визируются только в своём окне.");
    QTest::newRow("a ware opening balance")
        << "admin" << none << false << QList<qint64>{1, 2, 3} << true << "V-V"
        << QStringList{ask(2, opening), done(2, 3, {"{2}: " + opening})} << 0;
    const QString noRight = QStringLiteral("Нет прав на визирование операции");
    QTest::newRow("no visa right") << "user"
                                   << sql("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 16")
                                   << false << QList<qint64>{3, 4, 6} << false << "V--"
                                   << QStringList{ask(4, noRight),
                                                  done(1, 3, {"{4}: " + noRight, "{6}: " + stopped})}
                                   << 0;
    QTest::newRow("its editor judges and visas") << "admin" << none << false << QList<qint64>{6, 7, 8} << true
                                                 << "VVV" << QStringList{done(3, 3)} << 1;
    // The editor's reason is the batch's: named with the operation, not in a box of the editor's own.
    QTest::newRow("its editor judges and refuses")
        << "admin" << none << true << QList<qint64>{6, 7, 8} << false << "V--"
        << QStringList{ask(7, RefusingEditor::Text),
                       done(1, 3, {"{7}: " + RefusingEditor::Text, "{8}: " + stopped})}
        << 1;
}

// Catches a check of an editor skipped by the batch, an operation after a refusal visaed without the
// user's word, a refusal that names neither the operation nor its reason, and a final count that is wrong.
void tst_VisaArc::batchStopsAtTheFirstRefusal() {
    QFETCH(QString, login);
    QFETCH(QStringList, change);
    QFETCH(bool, refusingEditor);
    QFETCH(QList<qint64>, selection);
    QFETCH(bool, goOn);
    QFETCH(QString, after);
    QFETCH(QStringList, boxes);
    QFETCH(int, editors);
    for (const QString& statement : change)
        m_case->server->execute(statement);
    for (int k = 0; k < OperEditorKindCount; ++k)
        OperEditorFactory::set(static_cast<OperEditorKind>(k), [refusingEditor]() -> IOper* {
            return refusingEditor ? new RefusingEditor : new VisaEditor;
        });
    QVERIFY(m_case->logIn(login));
    TfArc* frame = openFrame();
    ClientDataSet& ds = *frame->model().dataSet();
    test::child<DataGrid>(frame, "RxDBGrid1")->selectRows(test::rowsOfOperations(ds, selection));
    // Each operation is named by its number and its date as the archive shows them.
    for (QString& text : boxes)
        for (qint64 oper : selection)
            text.replace(QStringLiteral("{%1}").arg(oper),
                         QStringLiteral("№ %1 от %2")
                             .arg(ds.lookup("id_Oper", Value(oper), "OperNum").toString())
                             .arg(ds.lookup("id_Oper", Value(oper), "DateCreate")
                                      .toDateTime()
                                      .date()
                                      .toString(QStringLiteral("dd.MM.yyyy"))));

    MessageScript script;
    script.answer(MessageButton::Yes);
    for (const QString& text : boxes)
        script.answer(text.startsWith(QStringLiteral("Операция №"))
                          ? (goOn ? MessageButton::Yes : MessageButton::No)
                          : MessageButton::Ok);
    frame->actions().aVizaSelected->trigger();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.texts().mid(1), boxes);
    for (const MessageRecord& box : script.log().mid(1)) {
        QVERIFY2(box.caption != QLatin1String("!!!"), qPrintable(box.text));
        if (box.text.startsWith(QStringLiteral("Операция №")))
            QCOMPARE(box.caption, QStringLiteral("Невозможно завизировать операцию"));
        if (box.text.startsWith(QStringLiteral("Завизировано")))
            QCOMPARE(box.caption, QStringLiteral("Визирование завершено"));
    }
    QCOMPARE(serverState(selection), after);
    QCOMPARE(PriceEditor::made(), editors);
    // The rows show what the server holds.
    for (qint64 oper : selection)
        QCOMPARE(ds.lookup("id_Oper", Value(oper), "CheckDate").isNull(),
                 serverState({oper}) == QLatin1String("-"));
}

void tst_VisaArc::editorsOwnCheckRefuses_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("listed"); // the end of the count, "{N}" standing for operation N
    QTest::newRow("admin goes on") << "admin" << true << "V-V"
                                   << "Не завизированы:\r\n{7}: Не введен получатель";
    QTest::newRow("user stops") << "user" << false << "V--"
                                << "Не завизированы:\r\n{7}: Не введен получатель\r\n{8}: визирование "
                                   "остановлено до неё";
}

// The real finance editor over operation 7, an expense without a recipient, which the server leaves to the
// editor's check. Catches a refusal of that check counted as a visa ("3 из 3"), its box shown by the hidden
// editor without the operation's name and without the question about the rest, and a grid that shows the
// new visas only after "Обновить".
void tst_VisaArc::editorsOwnCheckRefuses() {
    QFETCH(QString, login);
    QFETCH(bool, goOn);
    QFETCH(QString, after);
    QFETCH(QString, listed);
    RegisterFinanceEditors();
    RegisterWareEditors();
    QVERIFY(m_case->logIn(login));
    TfArc* frame = openFrame();
    ClientDataSet& ds = *frame->model().dataSet();
    const QList<qint64> selection{6, 7, 8};
    test::child<DataGrid>(frame, "RxDBGrid1")->selectRows(test::rowsOfOperations(ds, selection));
    const auto title = [&ds](qint64 oper) {
        return QStringLiteral("№ %1 от %2")
            .arg(ds.lookup("id_Oper", Value(oper), "OperNum").toString(),
                 ds.lookup("id_Oper", Value(oper), "DateCreate").toDateTime().date().toString(u"dd.MM.yyyy"));
    };
    QString visaed = QStringLiteral("Завизировано операций: %1 из 3.").arg(after.count(u'V'));
    for (qint64 oper : selection)
        listed.replace(QStringLiteral("{%1}").arg(oper), title(oper));

    MessageScript script;
    script.answer(MessageButton::Yes)
        .answer(goOn ? MessageButton::Yes : MessageButton::No)
        .answer(MessageButton::Ok);
    frame->actions().aVizaSelected->trigger();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.texts().mid(1),
             (QStringList{QStringLiteral("Операция %1 не завизирована:\r\nНе введен получатель\r\n\r\n"
                                         "Продолжить визирование остальных операций?")
                              .arg(title(7)),
                          visaed + QStringLiteral("\r\n") + listed}));
    QCOMPARE(serverState(selection), after);
    // The grid shows the visas stored, without "Обновить".
    for (qint64 oper : selection)
        QCOMPARE(ds.lookup("id_Oper", Value(oper), "CheckDate").isNull(),
                 serverState({oper}) == QLatin1String("-"));
    // The refusing editor stays open for the user to correct.
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<IOper*>(w) && w->isVisible())
            ++shown;
    QCOMPARE(shown, 1);
}

RAVEL_TEST_MAIN(tst_VisaArc)

} // namespace tst_visaarc

#include "tst_visaarc.moc"
