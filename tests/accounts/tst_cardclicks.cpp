#include "accounts/TAccCard.h"
#include "accounts/TAccCard_v2.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "operations/OperEditorFactory.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StringGrid.h"
#include "tests/operations/TestOperEditor.h"
#include "tests/support/DmFixture.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace tst_cardclicks {

using namespace ravel;
using ravel::test::child;

using Fx = test::MoneyPostingsFixture;

// A double click on an account card's operation row, offscreen against the server with the trade business's
// money operations: the operation opens read-only in the editor of its kind, on the side the card shows.
class tst_CardClicks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void doubleClickOpensTheEditorOfTheKind_data();
    void doubleClickOpensTheEditorOfTheKind();

private:
    Fx m_fx;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
};

void tst_CardClicks::init() {
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->filePath("store"));
    Options() = OptionFlags{};
    m_fx.start(Fx::Edges::Cards);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_fx.server, "user", "user"));
    TestOperEditor::script() = {};
    TestOperEditor::registerForAllKinds();
}

void tst_CardClicks::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    for (int k = 0; k < OperEditorKindCount; ++k)
        OperEditorFactory::reset(static_cast<OperEditorKind>(k));
    m_dm.reset();
    m_fx.server.reset();
    UserStore::setCurrentDirectory(QString());
    m_store.reset();
    setScriptFailureHandler({});
}

void tst_CardClicks::doubleClickOpensTheEditorOfTheKind_data() {
    QTest::addColumn<bool>("second"); // TAccCard_v2, else TAccCard
    QTest::addColumn<qint64>("account");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("mirr");
    QTest::addColumn<int>("editor");
    for (bool second : {false, true}) {
        const char* v = second ? "second" : "first";
        QTest::addRow("%s: payment", v) << second << Fx::Cash << 2 << false << int(OperEditorKind::Fin);
        QTest::addRow("%s: the transfer's cash side", v)
            << second << Fx::Cash << 2 << true << int(OperEditorKind::Fin);
        QTest::addRow("%s: opening balance", v)
            << second << Fx::Bank << 102 << false << int(OperEditorKind::FinFFF);
        QTest::addRow("%s: rate difference", v)
            << second << Fx::Bank << -1 << false << int(OperEditorKind::CrnCh);
    }
}

// Catches an operation opened in another kind's editor, opened for change, opened on the wrong side of a
// transfer, and a title or state row that opens something.
void tst_CardClicks::doubleClickOpensTheEditorOfTheKind() {
    QFETCH(bool, second);
    QFETCH(qint64, account);
    QFETCH(int, kind);
    QFETCH(bool, mirr);
    QFETCH(int, editor);
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = account;
    p.DateFrom = Value(DateTime::fromDate(2023, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 3, 31));
    std::unique_ptr<QWidget> w;
    std::function<const TAccCardOperDate*(int)> opOf;
    if (second) {
        auto* card = new TAccCard_v2;
        w.reset(card);
        card->show();
        card->Open(p);
        opOf = [card](int r) { return card->operationOfRow(r); };
    } else {
        auto* card = new TAccCard;
        w.reset(card);
        card->show();
        card->Open(p);
        opOf = [card](int r) { return card->operationOfRow(r); };
    }
    StringGrid& g = *child<StringGrid>(*w, "sgCard");
    QTableView* view = g.view();
    const auto doubleClick = [&](int row, int column) {
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        const QRect cell = view->visualRect(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
    };
    int row = -1;
    int title = -1;
    for (int r = 1; r < g.rowCount() && row < 0; ++r) {
        if (title < 0 && !opOf(r) && g.isRowShown(r))
            title = r;
        if (opOf(r) && opOf(r)->OperVid == kind && opOf(r)->is_Mirr == mirr && g.isRowShown(r))
            row = r;
    }
    QVERIFY(row > 0);
    QVERIFY(title > 0);
    doubleClick(title, 2);
    QCOMPARE(TestOperEditor::script().made.size(), 0);

    doubleClick(row, 2);
    QCOMPARE(TestOperEditor::script().made, (QList<OperEditorKind>{static_cast<OperEditorKind>(editor)}));
    const TOperParamz& opened = TestOperEditor::script().initialized.last();
    QCOMPARE(opened.id_Oper, opOf(row)->id_Oper);
    QCOMPARE(opened.is_Mirr, mirr);
    QVERIFY(opened.ReadOnly);
}

RAVEL_TEST_MAIN(tst_CardClicks)

} // namespace tst_cardclicks

#include "tst_cardclicks.moc"
