#include "archive/frame/TfArc.h"
#include "core/TDM.h"
#include "operations/OperEditorFactory.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "server/db/DemoSeed.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/archive/PriceEditor.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>

namespace tst_visaarc {

using namespace ravel;

// The archive's "Визировать выделенное" over three demo operations of the trade business, in a real frame
// against the test server, with one check of the middle operation's editor speaking: those before it are
// visaed, it and those after it are not, and the user reads its editor's message. In date order: 1 a finance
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

const QString Impossible = QStringLiteral("Визирование невозможно");

class tst_VisaArc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void batchStopsAtTheFirstRefusal_data();
    void batchStopsAtTheFirstRefusal();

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
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<PriceEditor*>(w))
            delete w;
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
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("caption"); // of the message after the batch; none when text is empty
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("editors"); // editors opened

    const QStringList none;
    const auto sql = [](const char* statement) { return QStringList{QString::fromUtf8(statement)}; };
    const QString noText;
    QTest::newRow("every operation passes")
        << "admin" << none << false << QList<qint64>{3, 4, 6} << "VVV" << noText << noText << 0;
    QTest::newRow("a visaed row") << "admin" << none << false << QList<qint64>{4, 5, 6} << "VVV" << noText
                                  << noText << 0;
    QTest::newRow("a row of a closed day is left")
        << "admin"
        << sql("INSERT INTO DD_Day (id_business, DayDate, State) SELECT id_business, "
               "day_of(DateCreate) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = 3")
        << false << QList<qint64>{3, 4, 6} << "-VV" << noText << noText << 0;
    QTest::newRow("representative without its counterparty")
        << "admin" << sql("UPDATE op_Oper2 SET id_ContrAgent = NULL WHERE id_Oper = 3") << false
        << QList<qint64>{1, 3, 4} << "V--" << Impossible << "У представителя не выбран контрагент" << 1;
    QTest::newRow("sides not complete")
        << "admin"
        << sql("UPDATE op_Oper2 SET id_Repr = NULL, id_Repr_Ex = 2, id_Acc_Ext = 1 WHERE id_Oper = 4")
        << false << QList<qint64>{3, 4, 6} << "V--" << Impossible
        << "Данные по операции введены не полностью.\r\nВизирование невозможно" << 1;
    QTest::newRow("no settlement currency")
        << "admin"
        << QStringList{"UPDATE op_Oper2 SET Id_CurrencyOper = NULL WHERE id_Oper = 3",
                       "UPDATE op_OperWare SET PriceOper_m4 = 0 WHERE id_Oper = 3"}
        << false << QList<qint64>{1, 3, 4} << "V--" << Impossible
        << "Не выбрана валюта расчета\r\nВизирование невозможно" << 1;
    QTest::newRow("stock short") << "admin" << sql("UPDATE op_Oper2 SET OperTypeIn = 0 WHERE id_Oper = 3")
                                 << false << QList<qint64>{1, 3, 4} << "V--" << QString()
                                 << "Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара "
                                    "\"Сок яблочный\" -20 шт\r\nВы хотите списать 50 шт"
                                 << 1;
    QTest::newRow("a ware opening balance") << "admin" << none << false << QList<qint64>{1, 2, 3} << "V--"
                                            << "!!!"
                                            << "Невозможно завизировать операцию" << 0;
    QTest::newRow("no visa right") << "user"
                                   << sql("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 16")
                                   << false << QList<qint64>{3, 4, 6} << "V--"
                                   << "!!!"
                                   << "Невозможно завизировать операцию" << 0;
    QTest::newRow("its editor judges and visas")
        << "admin" << none << false << QList<qint64>{6, 7, 8} << "VVV" << noText << noText << 1;
    QTest::newRow("its editor judges and refuses")
        << "admin" << none << true << QList<qint64>{6, 7, 8} << "V--" << RefusingEditor::Caption
        << RefusingEditor::Text << 1;
}

// Catches a check of an editor skipped by the batch, a batch going on after a refusal, an operation after
// the refusal visaed, and a message other than the refusing editor's.
void tst_VisaArc::batchStopsAtTheFirstRefusal() {
    QFETCH(QString, login);
    QFETCH(QStringList, change);
    QFETCH(bool, refusingEditor);
    QFETCH(QList<qint64>, selection);
    QFETCH(QString, after);
    QFETCH(QString, caption);
    QFETCH(QString, text);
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

    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    if (!text.isEmpty())
        boxes.answer(MessageButton::Ok);
    frame->actions().aVizaSelected->trigger();
    QCOMPARE(boxes.pending(), 0);
    QCOMPARE(boxes.log().size(), text.isEmpty() ? 1 : 2);
    if (!text.isEmpty()) {
        // A box that names no caption carries the application's title, as the ware editor's own does.
        QCOMPARE(boxes.log().last().caption, caption.isEmpty() ? applicationTitle() : caption);
        QCOMPARE(boxes.log().last().text, text);
    }
    QCOMPARE(serverState(selection), after);
    QCOMPARE(PriceEditor::made(), editors);
    // The rows show what the server holds.
    for (qint64 oper : selection)
        QCOMPARE(ds.lookup("id_Oper", Value(oper), "CheckDate").isNull(),
                 serverState({oper}) == QLatin1String("-"));
}

RAVEL_TEST_MAIN(tst_VisaArc)

} // namespace tst_visaarc

#include "tst_visaarc.moc"
