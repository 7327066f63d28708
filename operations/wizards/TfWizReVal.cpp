/*
 * Builds the revaluation page and turns its buttons and toolbar actions into calls on the
 * WizReValModel it holds. The usual path is a guard check, then a selection or input dialog
 * working on a local copy, then a model call, then a refresh of the edits or the action states. A
 * cancelled dialog returns before the model is touched. The warehouse comes first, because picking
 * a representative or a ware needs its ids. Failed checks come back as ModelCheck values and are
 * turned into focus and a message in one place.
 */
#include "operations/wizards/TfWizReVal.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "core/TDM.h"
#include "core/input/InputBoxes.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/WizLineDelegate.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;
namespace T = WizTexts;

namespace {

// The text starts as one space, the same placeholder showChoices writes when nothing is chosen.
QLineEdit* readOnlyEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(QStringLiteral(" "), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QToolButton* dotsButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    return b;
}

} // namespace

// DM is dereferenced in the initialiser list, so the global data module must exist before this
// page is constructed.
TfWizReVal::TfWizReVal(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fWizReVal1"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGroupBox(T::GrpReValOpers, this);
    auto* grid = new QGridLayout(top);
    edWH = readOnlyEdit(top, "edWH");
    BitBtn1 = dotsButton(top, "BitBtn1");
    edRepr = readOnlyEdit(top, "edRepr");
    BitBtn4 = dotsButton(top, "BitBtn4");
    edCA = readOnlyEdit(top, "edCA");
    edCA->setBackgroundRole(QPalette::Button);
    grid->addWidget(new QLabel(OperTexts::LblWarehouse, top), 0, 0);
    grid->addWidget(edWH, 0, 1);
    grid->addWidget(BitBtn1, 0, 2);
    grid->addWidget(new QLabel(OperTexts::LblRepr, top), 1, 0);
    grid->addWidget(edRepr, 1, 1);
    grid->addWidget(BitBtn4, 1, 2);
    grid->addWidget(new QLabel(OperTexts::LblCA, top), 2, 0);
    // Spans the button column too: the counterparty has no button of its own, as its text follows
    // from the chosen representative.
    grid->addWidget(edCA, 2, 1, 1, 2);
    outer->addWidget(top);
    // Must come after the outer layout is installed, because buildGrid adds its box through
    // layout().
    buildGrid();
    connectGuarded(BitBtn1, &QToolButton::clicked, this, &TfWizReVal::BitBtn1Click);
    connectGuarded(BitBtn4, &QToolButton::clicked, this, &TfWizReVal::BitBtn4Click);
}

void TfWizReVal::buildGrid() {
    auto* box = new QGroupBox(OperTexts::GrpWares, this);
    auto* row = new QHBoxLayout(box);
    DBGridEh1 = new DataGrid(box);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    row->addWidget(DBGridEh1, 1);
    auto* bar = new QToolBar(box);
    bar->setOrientation(Qt::Vertical);
    m_actions.aAddWare = bar->addAction(OperTexts::ActAddWare, this, &TfWizReVal::aAddWareExecute);
    m_actions.aAddWare->setObjectName(QStringLiteral("aAddWare"));
    m_actions.aDelWare = bar->addAction(OperTexts::ActDelWare, this, &TfWizReVal::aDelWareExecute);
    m_actions.aDelWare->setObjectName(QStringLiteral("aDelWare"));
    bar->addSeparator();
    m_actions.aSumm = bar->addAction(OperTexts::ActSumm, this, &TfWizReVal::aSummExecute);
    m_actions.aSumm->setObjectName(QStringLiteral("aSumm"));
    // The offset sum is worked out by the save; the action stays for the menu and does nothing.
    m_actions.aCalcSys = new QAction(QStringLiteral("Рассчитать сумму зачета"), this);
    m_actions.aCalcSys->setObjectName(QStringLiteral("aCalcSys"));
    row->addWidget(bar);
    // The cast relies on the constructor having installed a QVBoxLayout on this widget. Stretch 1
    // gives the spare height to the grid box rather than to the edits above.
    static_cast<QVBoxLayout*>(layout())->addWidget(box, 1);

    // SSPrice is the one column open for editing, and it is also passed as the zero field, so an
    // empty or 0 new price gets the red frame. SummSys and PriceInv receive a display format
    // although they have no column here. The trailing true on Delta adds a footer with its total.
    WizLineDelegate::setUpGrid(DBGridEh1, m_model.cdsOperWare, {"SummOper2", "SSSumm", "Delta", "SummSys"},
                               {"AmountOper", "PriceOper", "SSPrice", "PriceInv"},
                               {{"Numb", "№№", 32, true},
                                {"WareName", "Наименование", 185, true},
                                {"AmountOper", "Остаток|Кол-во", 70, true},
                                {"MeasureName", "Остаток|Ед. изм", 57, true},
                                {"PriceOper", "Текущее состояние|Ср. цена", 73, true},
                                {"SummOper2", "Текущее состояние|Сумма", 70, true},
                                {"SSPrice", "Новая цена|Ср. цена", 56, false},
                                {"SSSumm", "Новая цена|Сумма", 0, true},
                                {"Delta", "Разность", 0, true, true}},
                               QStringLiteral("SSPrice"));
    connectGuarded(DBGridEh1, &DataGrid::currentRowChanged, this, &TfWizReVal::ActionList1Update);
    // Sets the starting state by hand, since Init has not filled the model yet and the actions
    // must not wait for a row change.
    ActionList1Update();
}

void TfWizReVal::Init(const Value& warehouse, qint64 ware) {
    {
        // The inner block ends the wait cursor before the edits are refreshed, and also when Init
        // throws.
        WaitCursor wait;
        m_model.Init(warehouse, ware);
    }
    showChoices();
}

void TfWizReVal::showChoices() {
    // Called after each change of warehouse or representative, because the edits are plain text
    // and not bound to the model. Action states are refreshed with them, as adding a ware depends
    // on the warehouse.
    edWH->setText(m_model.FWH.Name.isEmpty() ? QStringLiteral(" ") : m_model.FWH.Name);
    edRepr->setText(m_model.FRepr.Name.isEmpty() ? QStringLiteral(" ") : m_model.FRepr.Name);
    edCA->setText(m_model.FRepr.CAName.isNull() ? QStringLiteral(" ") : m_model.FRepr.CAName.toString());
    ActionList1Update();
}

void TfWizReVal::ActionList1Update() {
    // The dataset may still be closed when this runs from the constructor, so active() is tested
    // before isEmpty().
    const bool lines = m_model.cdsOperWare.active() && !m_model.cdsOperWare.isEmpty();
    // Adding needs just a warehouse, so it is possible with an empty grid, while deleting and
    // entering a sum need a line.
    m_actions.aAddWare->setEnabled(m_model.hasWarehouse());
    m_actions.aDelWare->setEnabled(lines);
    m_actions.aSumm->setEnabled(lines);
}

bool TfWizReVal::shown(const ModelCheck& check, bool error) {
    // A passed check shows nothing, so callers can write "if (!shown(...)) return;" around a
    // guard.
    if (check.passed())
        return true;
    // The check names its target by string: "edWH" and "edRepr" are the edits, another non-empty
    // name is taken as a grid field such as "SSPrice", and an empty one puts the focus on the page
    // itself. Renaming a field in the model's checks therefore has to be matched here or in the
    // grid columns.
    if (check.field == u"edWH")
        edWH->setFocus();
    else if (check.field == u"edRepr")
        edRepr->setFocus();
    else if (!check.field.isEmpty())
        DBGridEh1->setCurrentColumn(DBGridEh1->columnOfField(check.field));
    else
        setFocus();
    // The focus is moved before the message opens, so the user is at the right place once it is
    // closed. The flag changes the message kind but not the result.
    DialogService::show(error ? MessageKind::Error : MessageKind::Warning, check.caption, check.text,
                        MessageButton::Ok, MessageButton::Ok, this);
    return false;
}

void TfWizReVal::BitBtn1Click() {
    // The dialog works on a copy, so cancelling leaves the model's warehouse and its lines as they
    // were.
    TSelectedObj wh = m_model.FWH;
    if (!SelectUnivObjectEx(window(), Value(1), wh, Value(), 8))
        return;
    {
        // The lines' stock and prices are read again for the new warehouse.
        WaitCursor wait;
        m_model.setWarehouse(wh);
    }
    showChoices();
}

void TfWizReVal::BitBtn4Click() {
    // The warehouse's id_Bsn is handed to the dialog below, so a representative cannot be picked
    // until a warehouse is.
    if (!shown(m_model.warehouseGuard()))
        return;
    TSelectedObj repr = m_model.FRepr;
    if (!SelectUnivObject(window(), static_cast<int>(m_model.FWH.id_Bsn.toInt()), repr, Value(-1), 128))
        return;
    m_model.setRepr(repr);
    showChoices();
}

void TfWizReVal::aAddWareExecute() {
    if (!shown(m_model.warehouseGuard()))
        return;
    ClientDataSet& ds = m_model.cdsOperWare;
    TSelectedObj sel;
    // With a current line, its ware is passed in as the starting selection; with no lines, or a
    // null id_Goods, the selection starts empty.
    if (!ds.isEmpty() && !ds.fieldByName(QStringLiteral("id_Goods"))->value().isNull()) {
        sel.ID = ds.fieldByName(QStringLiteral("id_Goods"))->value();
        sel.ObjType = objkind::Ware;
    }
    if (!SelectUnivObject(this, static_cast<int>(m_model.FWH.id_Bsn.toInt()), sel, m_model.FWH.ID, 256, false,
                          static_cast<int>(m_model.FWH.ID.toInt())))
        return;
    // A ware may stand in the lines once. Choosing it again ends in a warning with the grid on the
    // AmountOper column, and no second line is made.
    if (m_model.locateWare(sel.ID)) {
        DBGridEh1->setCurrentColumn(DBGridEh1->columnOfField(QStringLiteral("AmountOper")));
        DialogService::show(MessageKind::Warning, OperTexts::CapWareChosen, OperTexts::TxtWareAgainFFF,
                            MessageButton::Ok, MessageButton::Ok, this);
        return;
    }
    // An Error from adding is reported here and does not leave the handler, so the action states
    // are still brought up to date below.
    try {
        WaitCursor wait;
        m_model.AddWare(sel.ID, sel.Name);
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
    }
    ActionList1Update();
}

void TfWizReVal::aDelWareExecute() {
    ClientDataSet& ds = m_model.cdsOperWare;
    if (!ds.active() || ds.isEmpty())
        return;
    // The name is read before the question, while the line still exists. No is the default button,
    // so a stray Enter does not delete.
    const QString name = ds.fieldByName(QStringLiteral("WareName"))->value().toString();
    if (DialogService::show(MessageKind::Warning, OperTexts::CapAskDelete, T::TxtDeleteWare.arg(name),
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    m_model.deleteCurrent();
    ActionList1Update();
}

void TfWizReVal::aSummExecute() {
    ClientDataSet& ds = m_model.cdsOperWare;
    if (!ds.active() || ds.isEmpty() || ds.fieldByName(QStringLiteral("AmountOper"))->value().toDouble() == 0)
        return;
    // The current sum is the value offered; the box writes the entered one back into v, and the
    // model gets it after confirmation.
    Value v = ds.fieldByName(QStringLiteral("SummOper2"))->value();
    const QString name = ds.fieldByName(QStringLiteral("WareName"))->value().toString();
    if (!InputBoxDigit(this, T::CapWareSum.arg(name), OperTexts::LblSumm, v, QStringLiteral("0.##")))
        return;
    m_model.setNewSum(v.toDouble());
}

bool TfWizReVal::Validate() {
    // The model does the checking and this page does the showing, so callers get a plain bool
    // after the user has seen the reason.
    return shown(m_model.Validate());
}

bool TfWizReVal::Save() {
    return m_model.Save();
}

#include "moc_TfWizReVal.cpp"
