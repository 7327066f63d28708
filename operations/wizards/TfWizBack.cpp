/*
 * Builds and runs the page on which the user sets how much of each ware in an operation is
 * returned. A subclass owns the model and calls setup from its constructor, then loads the model
 * and calls showHeader. The grid edits the model's cdsOperWare directly, while the tool bar's
 * actions go through the model's own methods. Failed checks come back as a ModelCheck, which shown
 * turns into a focused control and a message.
 */
#include "operations/wizards/TfWizBack.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "core/input/InputBoxes.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/WizLineDelegate.h"
#include "operations/wizards/model/WizBackModel.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

using namespace ravel;
namespace T = WizTexts;

namespace {

// Makes a read-only edit for showing a header field, with the button colour to set it apart from
// an input. The object name lets it be found from outside.
QLineEdit* dataEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setBackgroundRole(QPalette::Button);
    return e;
}

} // namespace

TfWizBack::TfWizBack(QWidget* parent) : QWidget(parent) {}

// Not done in the constructor, because the model is a member of the subclass and does not exist
// yet while this base is being built. Only its address is kept, so the model must live as long as
// the page. Call it once, before the other methods.
void TfWizBack::setup(WizBackModel& model) {
    mp = &model;
    m_outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Данные операции"), this);
    auto* col = new QVBoxLayout(box);
    m_data = new QGridLayout;
    SrcName = dataEdit(box, "SrcName");
    ReprName = dataEdit(box, "ReprName");
    ContrAgentName = dataEdit(box, "ContrAgentName");
    BusinessName = dataEdit(box, "BusinessName");
    m_data->addWidget(new QLabel(QStringLiteral("Свой объект"), box), 0, 0);
    m_data->addWidget(SrcName, 0, 1);
    m_data->addWidget(new QLabel(QStringLiteral("Чужой объект"), box), 1, 0);
    m_data->addWidget(ReprName, 1, 1);
    m_data->addWidget(new QLabel(QStringLiteral("Контрагент"), box), 2, 0);
    m_data->addWidget(ContrAgentName, 2, 1);
    m_data->addWidget(new QLabel(QStringLiteral("Бизнес"), box), 3, 0);
    m_data->addWidget(BusinessName, 3, 1);
    col->addLayout(m_data);
    // The second row of the group: operation currency, credited currency and business currency,
    // side by side.
    auto* strip = new QHBoxLayout;
    fCurSelector1 = new TfCurSelector(box);
    fCurSelector1->setObjectName(QStringLiteral("fCurSelector1"));
    fCurSelector2 = new TfCurSelector(box);
    fCurSelector2->setObjectName(QStringLiteral("fCurSelector2"));
    fCurSelectorBsn = new TfCurSelector(box);
    fCurSelectorBsn->setObjectName(QStringLiteral("fCurSelectorBsn"));
    strip->addWidget(fCurSelector1);
    strip->addWidget(new QLabel(QStringLiteral("Зачтено"), box));
    strip->addWidget(fCurSelector2);
    strip->addWidget(new QLabel(QStringLiteral("Валюта бизнеса"), box));
    strip->addWidget(fCurSelectorBsn);
    col->addLayout(strip);
    // The choosers only display here; showHeader fills them from the model.
    for (TfCurSelector* c : {fCurSelector1, fCurSelector2, fCurSelectorBsn})
        c->SetCurEnabled(false);
    // The data group takes position 0 and buildGrid appends the wares after it; insertGroup relies
    // on this order.
    m_outer->addWidget(box);
    buildGrid();
}

void TfWizBack::insertGroup(QGroupBox* box) {
    // Index 1 lies just below the data group and pushes the wares down, so setup must have run
    // first.
    m_outer->insertWidget(1, box);
}

void TfWizBack::buildGrid() {
    auto* box = new QGroupBox(OperTexts::GrpWares, this);
    auto* row = new QHBoxLayout(box);
    DBGridEh1 = new DataGrid(box);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // Lets aDelWareExecute remove several lines in one go.
    DBGridEh1->setMultiSelect(true);
    row->addWidget(DBGridEh1, 1);
    auto* bar = new QToolBar(box);
    bar->setOrientation(Qt::Vertical);
    m_actions.aDelWare = bar->addAction(OperTexts::ActDelWare, this, &TfWizBack::aDelWareExecute);
    m_actions.aDelWare->setObjectName(QStringLiteral("aDelWare"));
    bar->addSeparator();
    m_actions.aCalcAmount =
        bar->addAction(QStringLiteral("Посчитать количество"), this, &TfWizBack::aCalcAmountExecute);
    m_actions.aCalcAmount->setObjectName(QStringLiteral("aCalcAmount"));
    // Kept for the menus; the sums follow the quantities by themselves.
    m_actions.aCalcSys = new QAction(QStringLiteral("Рассчитать сумму зачета"), this);
    m_actions.aCalcSys->setObjectName(QStringLiteral("aCalcSys"));
    m_actions.aSumm = new QAction(OperTexts::ActSumm, this);
    m_actions.aSumm->setObjectName(QStringLiteral("aSumm"));
    row->addWidget(bar);
    // The stretch of 1 gives the spare height to the wares, while the groups above keep theirs.
    m_outer->addWidget(box, 1);

    // The first list repeats the three columns whose last flag is true. BackAmount alone has its
    // first flag off and is named again as the last argument. PriceInv is in the second list
    // without having a column. The titles before the bar separate what was shipped from what comes
    // back.
    WizLineDelegate::setUpGrid(DBGridEh1, mp->cdsOperWare, {"SummOper2", "SummSys", "BackSumm"},
                               {"AmountOper", "PriceOper", "BackAmount", "PriceInv"},
                               {{"Numb", "№№", 32, true, false},
                                {"WareName", "Отгрузка|Наименование", 185, true, false},
                                {"AmountOper", "Отгрузка|Кол-во", 51, true, false},
                                {"MeasureName", "Отгрузка|Ед. изм", 48, true, false},
                                {"PriceOper", "Отгрузка|Цена", 51, true, false},
                                {"SummOper2", "Отгрузка|Сумма", 51, true, true},
                                {"SummSys", "Отгрузка|Зачтено", 51, true, true},
                                {"BackAmount", "Возврат|Кол-во", 56, false, false},
                                {"BackSumm", "Возврат|Сумма", 0, true, true}},
                               QStringLiteral("BackAmount"));
    connectGuarded(DBGridEh1, &DataGrid::currentRowChanged, this, &TfWizBack::ActionList1Update);
    // Sets the buttons once by hand, since no row change has been signalled yet.
    ActionList1Update();
}

// Copies values out of the model once; later header changes do not reach these edits by
// themselves, so call it after the model has loaded.
void TfWizBack::showHeader() {
    const auto text = [this](const char* f) { return mp->header(f).toString(); };
    SrcName->setText(text("SrcName"));
    ReprName->setText(text("ReprName"));
    ContrAgentName->setText(text("ContrAgentName"));
    BusinessName->setText(text("BusinessName"));
    const int bsn = static_cast<int>(mp->headerInt("id_business"));
    // Each chooser gets the operation's business before its currency is set below.
    for (TfCurSelector* c : {fCurSelector1, fCurSelector2, fCurSelectorBsn})
        c->SetBusiness(bsn, true, false);
    // The currencies of the operation as loaded; the client's edit of the header is the return's.
    fCurSelector1->SetCurID(mp->loadedCurOper);
    fCurSelector2->SetCurID(mp->header("Id_CurrencySys"));
    fCurSelectorBsn->SetCurID(mp->header("Id_CurrencyBsn"));
    ActionList1Update();
}

void TfWizBack::ActionList1Update() {
    // The dataset is closed until the model loads, so active() is asked first and isEmpty() only
    // for an open one.
    const bool lines = mp->cdsOperWare.active() && !mp->cdsOperWare.isEmpty();
    m_actions.aDelWare->setEnabled(lines);
    m_actions.aCalcAmount->setEnabled(lines);
}

// An empty name means the check points at no particular column, and the page itself takes the
// focus. Subclasses override this for controls of their own and pass other names on to here.
void TfWizBack::focusField(const QString& field) {
    if (!field.isEmpty())
        DBGridEh1->setCurrentColumn(DBGridEh1->columnOfField(field));
    else
        setFocus();
}

// Returns the outcome so that a Validate can end with it. The focus is moved before the modal box
// opens, so the faulty column is already current behind the message.
bool TfWizBack::shown(const ModelCheck& check) {
    if (check.passed())
        return true;
    focusField(check.field);
    DialogService::show(MessageKind::Error, check.caption, check.text, MessageButton::Ok, MessageButton::Ok,
                        this);
    return false;
}

// Deletes the selected lines after a question, or the current line when no more than one is
// selected.
void TfWizBack::aDelWareExecute() {
    ClientDataSet& ds = mp->cdsOperWare;
    if (!ds.active() || ds.isEmpty())
        return;
    // Taken before the question is asked, so the count in the text and the rows deleted come from
    // the same list.
    QVector<int> rows = DBGridEh1->selectedRows();
    const QString text =
        rows.size() > 1
            ? QStringLiteral("Удалить %1 товаров?").arg(rows.size())
            : T::TxtDeleteWare.arg(ds.fieldByName(QStringLiteral("WareName"))->value().toString());
    // No is the default button; any answer except Yes leaves the lines untouched.
    if (DialogService::show(MessageKind::Confirmation, OperTexts::CapAskDelete, text,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    if (rows.size() > 1) {
        // From the last, so that the rows still to go keep their numbers.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int r : rows) {
            // Grid rows count from 0 and records from 1. For the selected rows 1, 3 and 4 the
            // sorted order is 4, 3, 1, which deletes the records 5, 4 and 2.
            ds.setRecNo(r + 1);
            mp->deleteCurrent();
        }
        // The selection refers to row numbers that now belong to other lines or to none.
        DBGridEh1->clearSelection();
    } else {
        mp->deleteCurrent();
    }
    // Deleting the last line must also disable the actions.
    ActionList1Update();
}

void TfWizBack::aCalcAmountExecute() {
    ClientDataSet& ds = mp->cdsOperWare;
    if (!ds.active() || ds.isEmpty())
        return;
    // The box starts from the present quantity and writes the new one back into v; a cancelled
    // input leaves the line alone.
    Value v = ds.fieldByName(QStringLiteral("BackAmount"))->value();
    const QString name = ds.fieldByName(QStringLiteral("WareName"))->value().toString();
    if (!InputBoxDigit(window(), QStringLiteral("Количество товара \"%1\"").arg(name),
                       QStringLiteral("Количество"), v, QStringLiteral("0.##")))
        return;
    // Goes through the model instead of writing the field here, so that the model handles the
    // change of quantity.
    mp->setBackAmount(v.toDouble());
}

#include "moc_TfWizBack.cpp"
