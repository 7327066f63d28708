/*
 * Gives tests of the filter window a seeded server, a logged-in TDM and helpers that work TUFForm
 * and its modal dialogs through their widgets and actions. start comes first and stop takes
 * everything down again; in between, open makes a window and chooseBusiness, setGeneral and newSet
 * fill it. Dialog steps are queued in a ModalScript before the action that opens the dialog.
 * Results are checked against the database file, which query reads directly: handWritten gives
 * rows in the same text form as rowIds, and storedFilter lists what a save has written.
 */
#include "tests/filter/UFFormCase.h"

#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "filter/TFltList.h"
#include "filter/TUFForm.h"
#include "filter/TUFFrame.h"
#include "filter/model/UFFormModel.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "server/db/Database.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace ravel;
using ravel::test::child;

namespace filterwin {

// Goes down one level per step, taking the first child whose text in column 0 equals the step.
// Gives null as soon as a step is not found, and the invisible root for an empty path. The node
// still belongs to the view.
QTreeWidgetItem* findNode(QTreeWidget& view, const QStringList& path) {
    QTreeWidgetItem* at = view.invisibleRootItem();
    for (const QString& step : path) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i)
            if (at->child(i)->text(0) == step)
                next = at->child(i);
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

// Only queues the step; the path is captured by value because the step runs later, when the dialog
// is open.
void pickProperty(ModalScript& modal, const QStringList& path) {
    modal.add([path](QDialog& d) {
        auto* view = child<QTreeWidget>(d, "ObjView");
        QTreeWidgetItem* node = findNode(*view, path);
        QVERIFY2(node, qPrintable(path.join('/')));
        view->setCurrentItem(node);
        child<QPushButton>(d, "btnOk")->click();
    });
}

// Queues one pass through the conditions dialog. Existing conditions are cleared first, so conds
// replaces them and is not added to them; with ok false the dialog is left through btnClose.
void conditionsDialog(ModalScript& modal, const QVector<Cond>& conds, bool ok) {
    modal.add([conds, ok](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Условия поиска"));
        auto* frame = child<TUFFrame>(d, "UFFrame1");
        if (frame->actions().aClear->isEnabled()) {
            // Clearing asks for confirmation, so the Yes has to be queued before the action is
            // triggered.
            MessageScript yes;
            yes.answer(MessageButton::Yes);
            frame->actions().aClear->trigger();
        }
        auto* view = child<QTreeWidget>(d, "ObjView");
        for (const Cond& c : conds) {
            QTreeWidgetItem* node = findNode(*view, c.path);
            QVERIFY2(node, qPrintable(c.path.join('/')));
            // The node is made current first, as aAdd takes no argument and works on the selected
            // property.
            view->setCurrentItem(node);
            frame->actions().aAdd->trigger();
            auto* kind = child<QComboBox>(d, "TypeCondBox");
            kind->setCurrentIndex(kind->findData(c.code));
            // findData gives -1 for a kind the box does not offer; nothing is then selected,
            // currentData turns into 0 and a non-zero code fails here.
            QCOMPARE(kind->currentData().toInt(), c.code);
            if (!c.par1.isEmpty())
                child<QLineEdit>(d, "edPar1")->setText(c.par1);
        }
        child<QPushButton>(d, ok ? "btnOk" : "btnClose")->click();
    });
}

// Lists the rows as sorted text, a mirrored row marked with "/m": operation 17 gives "17", its
// mirror "17/m". The order is that of strings, "10" before "9", which does no harm since
// handWritten sorts alike. A closed dataset gives an empty list.
QStringList rowIds(ClientDataSet& ds) {
    QStringList out;
    if (!ds.active())
        return out;
    // The loop moves the dataset's cursor, so the current record is noted here and put back
    // afterwards.
    const int recNo = ds.recNo();
    for (ds.first(); !ds.eof(); ds.next())
        out << QString::number(ds.fieldByName("id_Oper")->value().toInt()) +
                   (ds.fieldByName("is_Mirr")->value().toBool() ? QStringLiteral("/m") : QString());
    if (recNo > 0)
        ds.setRecNo(recNo);
    out.sort();
    return out;
}

QList<TUFForm*> openForms() {
    QList<TUFForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TUFForm*>(w))
            out << f;
    return out;
}

UFFormCase::UFFormCase() = default;

// After an earlier call of stop this goes through it again, with the owned pointers already null.
UFFormCase::~UFFormCase() {
    stop();
}

// The settings folder is switched before TDM is created, so that settings go to a temporary place.
// The operations are seeded before the logins, and the filter login is tried only if the main one
// succeeds.
bool UFFormCase::start() {
    m_store = std::make_unique<QTemporaryDir>();
    if (!m_store->isValid())
        return false;
    UserStore::setCurrentDirectory(m_store->path());
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    return test::logIn(*m_dm, *m_server, "admin", "admin") &&
           test::logInFilter(*m_dm, *m_server, "admin", "admin");
}

void UFFormCase::stop() {
    // A window's own pop-ups are top-level widgets too and go with it: the windows are taken first.
    QList<QPointer<TUFForm>> forms;
    // Kept as QPointers because deleting one window may take another with it; that entry is then
    // null and deleting it does nothing.
    for (TUFForm* f : openForms())
        forms << f;
    for (const QPointer<TUFForm>& f : forms)
        delete f.data();
    // The list and the windows go before m_dm, whose rsFlt connection open gives to the windows,
    // and the server goes after its client.
    delete TFltList::Instance();
    m_dm.reset();
    m_server.reset();
    if (m_store) {
        // The setting is changed before m_store is reset, as QTemporaryDir removes its folder on
        // destruction.
        UserStore::setCurrentDirectory(QString());
        m_store.reset();
    }
}

// Without a connection the window works over rsFlt of the logged-in TDM. A connection passed in,
// such as a FailAtCall, stays the caller's and must outlive the window.
TUFForm* UFFormCase::open(qint64 filterId, bool copy, ServerConnection* connection) {
    return ShowUFForm(connection ? *connection : *m_dm->rsFlt, Univ, m_dm->id_User.toInt(), nullptr, filterId,
                      {}, copy);
}

void UFFormCase::chooseBusiness(TUFForm& form, qint64 business) {
    child<TfBsnSelector>(form, "fBsnSelector1")->SetID_Bsn(Value(business));
    QCOMPARE(form.model().Business(), business);
}

// The check on pending shows that the dialog really opened and used up its step; otherwise an
// action that did nothing would go unnoticed.
void UFFormCase::setGeneral(TUFForm& form, const QVector<Cond>& conds) {
    ModalScript modal;
    conditionsDialog(modal, conds);
    form.actions().aEditGeneral->trigger();
    QCOMPARE(modal.pending(), 0);
}

// Works as setGeneral does, but through aNewCond.
void UFFormCase::newSet(TUFForm& form, const QVector<Cond>& conds) {
    ModalScript modal;
    conditionsDialog(modal, conds);
    form.actions().aNewCond->trigger();
    QCOMPARE(modal.pending(), 0);
}

// Makes and saves a filter with one condition, a sum less than limit, and closes its window. Gives
// the new id, or -1 if the save failed.
qint64 UFFormCase::savedFilter(const QString& name, const QString& limit) {
    TUFForm* form = open();
    chooseBusiness(*form);
    setGeneral(*form, {{PathSumm, condcode::Less, limit}});
    child<QLineEdit>(*form, "edName")->setText(name);
    const bool saved = form->SaveFilter();
    // Read before the form is deleted, since the filter lives in the form's model.
    const qint64 id = form->model().filter().FilterID;
    delete form;
    return saved ? id : -1;
}

// Opens the server's database file anew for each call, so the answer does not pass through the
// connection or the window under test.
QVector<Row> UFFormCase::query(const QString& sql) const {
    server::Database db;
    db.open(m_server->dbPath());
    return db.query(sql);
}

// The condition is put into the SQL as it stands and names columns through the alias a. The
// brackets keep an OR inside it from escaping the fixed part: "a.x = 1 OR a.y = 2" still gives
// only rows of business 1 with no id_Arc.
QStringList UFFormCase::handWritten(const QString& condition) const {
    QStringList out;
    for (const Row& r :
         query(QStringLiteral("SELECT a.id_Oper, a.is_Mirr FROM v_ArcRow a WHERE a.id_business = 1 "
                              "AND a.id_Arc IS NULL AND (") +
               condition + QLatin1Char(')')))
        out << QString::number(r[0].toInt()) + (r[1].toInt() ? QStringLiteral("/m") : QString());
    out.sort();
    return out;
}

// One line per stored row, led by a letter for its table: F filter, G group, A aggregate, C
// condition. The rows' own ids set the order but are not printed, so two filters with the same
// name and contents give equal lists. An unknown id gives an empty one.
QStringList UFFormCase::storedFilter(qint64 id) const {
    QStringList out;
    const QString f = QString::number(id);
    for (const Row& r : query("SELECT Name, id_univ, id_business FROM FLT_Filter WHERE id_Filter = " + f))
        out << "F " + r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
    for (const Row& r : query("SELECT OrdNum, id_Rel, id_Obj, id_Prop FROM FLT_Grp WHERE id_Filter = " + f +
                              " ORDER BY id_Grp"))
        out << "G " + r[0].toString() + " " + r[1].toString() + " " + r[2].toString() + " " + r[3].toString();
    for (const Row& r :
         query("SELECT id_Rel, id_Prop, AggCode FROM FLT_Aggs WHERE id_Filter = " + f + " ORDER BY id_Aggs"))
        out << "A " + r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
    for (const Row& r : query("SELECT CondNum, id_Rel, id_Obj, id_Prop, CondCode, Par1 FROM FLT_Cond "
                              "WHERE id_Filter = " +
                              f + " ORDER BY id_Cond"))
        out << "C " + r[0].toString() + " " + r[1].toString() + " " + r[2].toString() + " " +
                   r[3].toString() + " " + r[4].toString() + " " + r[5].toString();
    return out;
}

} // namespace filterwin
