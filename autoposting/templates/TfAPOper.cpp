/*
 * Edits one operation template: the widgets show an ApOperModel and write changes back to it. Load
 * fills the model, builds the parameter rows and paints them. After that a picked mode, choice or
 * dialog result goes into the model first, and FillGrid repaints the form from it; typed text goes
 * to the model without a repaint. m_filling keeps a repaint from being taken for user input. The
 * ware lines live in the model's dataset, and fillWares mirrors them in a table. Save does not
 * call Validate, so the caller has to run it first.
 */
#include "autoposting/templates/TfAPOper.h"

#include "autoposting/ApParamGrid.h"
#include "autoposting/conditions/TAPListSelector.h"
#include "autoposting/model/ApTexts.h"
#include "autoposting/templates/TAPOperWareAmount.h"
#include "autoposting/templates/TInputSumm.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace ravel;

namespace {

// The mode takes the grid's ordinary value column, and the value itself moves to the last of the
// four columns.
constexpr int OperModeCol = ApParamGrid::ValueCol;
constexpr int OperValueCol = 3;

// Top-to-bottom order of the fixed rows. buildRows creates widgets from this list and FillGrid
// walks the same list, so a row left out here is neither built nor refreshed. Extra fields are not
// in it; they come from the model.
const QVector<int>& operRowOrder() {
    using namespace apcond;
    static const QVector<int> order{Business,     Kind,    Direction, Correct, Own,      Other,
                                    Counterparty, Purpose, Formal,    Func,    PayBasic, PayAssignment,
                                    Contract,     Comment, SumOper,   CurOper, SumSys,   CurSys};
    return order;
}

// Extra fields have negative codes and take a mode whenever they get an editor. For the fixed rows
// the test is a numeric range, so it depends on the order of the apcond constants: a constant
// moved in or out of Own..SumSys gains or loses its mode box.
bool operHasMode(int row) {
    return row < 0 || (row >= apcond::Own && row <= apcond::SumSys);
}

} // namespace

// The model is built from *DM in the initializer list, so DM must already exist when the widget is
// created.
TfAPOper::TfAPOper(QWidget* parent) : QWidget(parent), m_model(*DM) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(aptext::ConditionLabel, this));
    edCondition = new QLineEdit(this);
    edCondition->setObjectName(QStringLiteral("edCondition"));
    edCondition->setReadOnly(true);
    top->addWidget(edCondition, 1);
    auto* btnCondition = new QToolButton(this);
    btnCondition->setObjectName(QStringLiteral("btnCondition"));
    btnCondition->setText(QStringLiteral("..."));
    connectGuarded(btnCondition, &QToolButton::clicked, this, [this] { chooseCondition(); });
    top->addWidget(btnCondition);
    top->addWidget(new QLabel(QStringLiteral("Название"), this));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    connectGuarded(edName, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.name = t; });
    top->addWidget(edName, 1);
    setFocusProxy(edName);
    layout->addLayout(top);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    grid = new ApParamGrid(splitter, QStringLiteral("grid"), 4);
    // The widest mode shown whole beside its arrow.
    QComboBox widestMode;
    for (int m : {apmode::Empty, apmode::AsSource, apmode::Given, apmode::CurOper, apmode::CurSys})
        widestMode.addItem(apmode::caption(m));
    // The temporary box is never shown and only measures the captions: a hint of 118 leaves the
    // column at 130, a hint of 164 widens it to 164.
    grid->setColumnWidth(OperModeCol, std::max(130, widestMode.sizeHint().width()));
    grid->keepColumnWidths("TfAPOper", parent ? parent->window() : nullptr);
    pnWares = new QWidget(splitter);
    pnWares->setObjectName(QStringLiteral("pnWares"));
    auto* wl = new QVBoxLayout(pnWares);
    wl->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(pnWares);
    auto make = [this, bar](QAction*& a, const char* name, const QString& text) {
        a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        bar->addAction(a);
    };
    make(m_actions.aAddWare, "aAddWare", QStringLiteral("Добавить товар"));
    make(m_actions.aDelWare, "aDelWare", QStringLiteral("Убрать товар"));
    make(m_actions.aClearWares, "aClearWares", QStringLiteral("Очистить"));
    make(m_actions.aWareAmount, "aWareAmount", QStringLiteral("Кол-во"));
    connectGuarded(m_actions.aAddWare, &QAction::triggered, this, [this] { AddWareExecute(); });
    connectGuarded(m_actions.aDelWare, &QAction::triggered, this, [this] { DelWareExecute(); });
    connectGuarded(m_actions.aClearWares, &QAction::triggered, this, [this] { ClearWaresExecute(); });
    connectGuarded(m_actions.aWareAmount, &QAction::triggered, this, [this] { WareAmountExecute(); });
    wl->addWidget(bar);
    tblWares = new QTableWidget(pnWares);
    tblWares->setObjectName(QStringLiteral("tblWares"));
    tblWares->setColumnCount(5);
    tblWares->setHorizontalHeaderLabels({QStringLiteral("№№"), QStringLiteral("Наименование"),
                                         QStringLiteral("Ед. изм"), QStringLiteral("Кол-во"),
                                         QStringLiteral("Цена")});
    // The number and the amount formula shown whole, the ware's name in the width they leave; the rows'
    // own numbers are the first column already.
    QHeaderView* wareTitles = tblWares->horizontalHeader();
    wareTitles->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    wareTitles->setSectionResizeMode(1, QHeaderView::Stretch);
    wareTitles->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    tblWares->verticalHeader()->hide();
    tblWares->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblWares->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblWares->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connectGuarded(tblWares, &QTableWidget::cellDoubleClicked, this, [this](int, int col) {
        // Column 3 holds the amount, the one cell of a ware line that a double click edits; the
        // table itself has no edit triggers.
        if (col == 3)
            WareAmountExecute();
    });
    wl->addWidget(tblWares, 1);
    // The parameters keep the larger part when the ware lines come up under them.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    // Stays hidden until FillGrid finds a template of kind 1.
    pnWares->hide();
}

int TfAPOper::rowOf(int row) const {
    return grid->rowOf(row);
}

bool TfAPOper::rowShown(int row) const {
    return grid->rowShown(row);
}

QString TfAPOper::rowCaption(int row) const {
    return grid->rowCaption(row);
}

// Business and counterparty are display only. Kind, direction and correct have no mode and can be
// edited at once. Any other row, extra fields included, takes a value only while its mode is
// Given, so changing the mode is what opens or closes the editor.
bool TfAPOper::valueEditable(int row) const {
    switch (row) {
    case apcond::Business:
    case apcond::Counterparty:
        return false;
    case apcond::Kind:
    case apcond::Direction:
    case apcond::Correct:
        return true;
    default:
        return m_model.rowMode(row) == apmode::Given;
    }
}

bool TfAPOper::waresShown() const {
    // isHidden reports the panel's own flag, so the answer is right even while the window around
    // it has not been shown yet; isVisible would be false then.
    return !pnWares->isHidden();
}

// The order matters: buildRows takes the business name, the lookup lists and the extra fields from
// the loaded model, and FillGrid needs the widgets that buildRows registers.
void TfAPOper::Load(qint64 id, qint64 condition, qint64 business, bool copy) {
    m_model.load(id, condition, business, copy);
    buildRows();
    FillGrid();
    // Typing replaces the name, "новое" of a copy above all.
    edName->selectAll();
}

// Builds the mode list for one row and registers it in m_modes under the row's code. The first
// item is blank and carries None. A currency row offers the two currency sources in place of
// AsSource, so the same mode can sit at a different index in different boxes; the item data, not
// the index, identifies it.
QComboBox* TfAPOper::modeBox(int row, bool currency) {
    auto* box = new QComboBox(grid);
    box->setObjectName(QStringLiteral("cbMode%1").arg(row));
    box->addItem(QString(), apmode::None);
    QVector<int> modes{apmode::Empty, apmode::AsSource, apmode::Given};
    if (currency)
        modes = {apmode::Empty, apmode::CurOper, apmode::CurSys, apmode::Given};
    for (int m : modes)
        box->addItem(apmode::caption(m), m);
    // Connected only after the items are in, because adding the first item to an empty box already
    // changes its index from -1 to 0 and would store a mode nobody picked.
    connectGuarded(box, &QComboBox::currentIndexChanged, this, [this, row, box] {
        if (m_filling || box->currentIndex() < 0)
            return;
        m_model.setRowMode(row, box->currentData().toInt());
        // A new mode changes which editors are enabled, so the form is repainted from the model.
        FillGrid();
    });
    m_modes[row] = box;
    return box;
}

// The caller must pass a valid ed, as it is dereferenced here. The text is read-only because it
// only shows a dialog's result, which reaches it through the model and FillGrid.
QWidget* TfAPOper::buttonCell(const char* edit, const char* button, QLineEdit** ed) {
    QToolButton* btn = nullptr;
    QWidget* cell = grid->chooserCell(edit, button, ed, &btn);
    (*ed)->setReadOnly(true);
    return cell;
}

void TfAPOper::buildRows() {
    grid->clearRows();
    // The maps hold plain pointers to the widgets of the rows just cleared, so they are emptied
    // together with the grid; a leftover entry would make FillGrid write to a widget of the
    // previous build.
    m_modes.clear();
    m_boxes.clear();
    m_edits.clear();
    m_buttons.clear();
    m_dates.clear();
    auto valueCell = [this](int r, int row, QWidget* w) {
        // A row without a mode has no use for two cells, so its value widget sits in the mode
        // column and spans the value column as well.
        if (!operHasMode(row))
            grid->setSpan(r, OperModeCol, 1, 2);
        grid->setCellWidget(r, operHasMode(row) ? OperValueCol : OperModeCol, w);
    };
    for (int row : operRowOrder()) {
        const int r = grid->addRow(row, ApCondModel::caption(row));
        if (operHasMode(row))
            grid->setCellWidget(r, OperModeCol,
                                modeBox(row, row == apcond::CurOper || row == apcond::CurSys));
        QComboBox* box = nullptr;
        switch (row) {
        case apcond::Business: {
            auto* ed = new QLineEdit(m_model.businessName(), grid);
            ed->setObjectName(QStringLiteral("edBusiness"));
            ed->setReadOnly(true);
            valueCell(r, row, ed);
            break;
        }
        case apcond::Kind:
            box = grid->choiceBox("cbOperVid", apchoices::kinds());
            break;
        case apcond::Direction:
            box = grid->choiceBox("cbOperTypeIn", apchoices::directions());
            break;
        case apcond::Correct:
            box = grid->choiceBox("cbCorrect", apchoices::yesNo());
            break;
        case apcond::Purpose:
            box = grid->choiceBox("cbKoef", apchoices::purposes());
            // Esc settles with the counterparty, the essence that asks for no distribution.
            for (int i = 0; i < box->count(); ++i)
                if (Value::sameValue(box->itemData(i).value<Value>(), Value(0)))
                    grid->setEscItem(box, i);
            break;
        case apcond::Formal:
            box = grid->lookupBox("lcFormalDistrib", m_model.formal(), QStringLiteral("id_FormalDistrib"));
            break;
        case apcond::Func:
            box = grid->lookupBox("lcFuncDistrib", m_model.func(), QStringLiteral("id_FuncDistrib"));
            break;
        case apcond::CurOper:
            box = grid->lookupBox("lcCurOper", m_model.currencies(), QStringLiteral("Id_Currency"));
            break;
        case apcond::CurSys:
            box = grid->lookupBox("lcCurSys", m_model.currencies(), QStringLiteral("Id_Currency"));
            break;
        case apcond::Own:
        case apcond::Other: {
            const bool own = row == apcond::Own;
            QLineEdit* ed = nullptr;
            QWidget* cell = buttonCell(own ? "edOwn" : "edOther", own ? "btnOwn" : "btnOther", &ed);
            m_edits[row] = ed;
            // buttonCell hands back only the line edit, so the button is looked up inside the
            // cell. FillGrid needs it to enable or disable the choice.
            m_buttons[row] = cell->findChild<QToolButton*>();
            connectGuarded(m_buttons[row], &QToolButton::clicked, this, [this, own] { chooseObject(own); });
            valueCell(r, row, cell);
            break;
        }
        case apcond::SumOper:
        case apcond::SumSys: {
            // SumSys is the offset sum and SumOper the plain one; the flag picks the names here
            // and the model's sum in editSum.
            const bool offset = row == apcond::SumSys;
            QLineEdit* ed = nullptr;
            QWidget* cell =
                buttonCell(offset ? "edSumSys" : "edSumOper", offset ? "btnSumSys" : "btnSumOper", &ed);
            m_edits[row] = ed;
            m_buttons[row] = cell->findChild<QToolButton*>();
            connectGuarded(m_buttons[row], &QToolButton::clicked, this, [this, offset] { editSum(offset); });
            valueCell(r, row, cell);
            break;
        }
        case apcond::Counterparty: {
            auto* ed = new QLineEdit(grid);
            ed->setObjectName(QStringLiteral("edCA"));
            ed->setReadOnly(true);
            m_edits[row] = ed;
            valueCell(r, row, ed);
            break;
        }
        default: {
            static const QHash<int, QString> edits{{apcond::PayBasic, QStringLiteral("edPayBasic")},
                                                   {apcond::PayAssignment, QStringLiteral("edPayAssignment")},
                                                   {apcond::Contract, QStringLiteral("edContract")},
                                                   {apcond::Comment, QStringLiteral("edComment")}};
            auto* ed = new QLineEdit(grid);
            ed->setObjectName(edits.value(row));
            ed->setMaxLength(255);
            // A row may map to several model codes, and a text row uses the first. FillGrid reads
            // the text back through the same code, so both places must agree.
            const int code = ApOperModel::codesOf(row).value(0);
            // An emptied line is stored as a null value, not as an empty string. There is no
            // FillGrid call, since a repaint on each keystroke would set the text again while the
            // user types.
            connectGuarded(ed, &QLineEdit::textChanged, this, [this, code](const QString& t) {
                if (!m_filling)
                    m_model.item(code).value = t.isEmpty() ? Value() : Value(t);
            });
            m_edits[row] = ed;
            valueCell(r, row, ed);
            break;
        }
        }
        if (box) {
            m_boxes[row] = box;
            valueCell(r, row, box);
            // The box is already filled and registered at this point, so loading its items never
            // reaches storeChoice. Later changes made by FillGrid are stopped by m_filling.
            connectGuarded(box, &QComboBox::currentIndexChanged, this, [this, row, box] {
                if (!m_filling)
                    storeChoice(row, box->currentData().value<Value>());
            });
        }
    }
    grid->addHeading(aptext::ExtraHeading, 3);
    for (const ApExtraField& f : m_model.extraFields()) {
        const int code = f.code();
        const int r = grid->addRow(code, f.name);
        // Slots run from 1 to ExtraSlots. A field numbered 0 or ExtraSlots + 1 keeps its row and
        // caption but gets neither a mode box nor an editor.
        if (f.number < 1 || f.number > apcond::ExtraSlots)
            continue;
        grid->setCellWidget(r, OperModeCol, modeBox(code, false));
        QWidget* editor = grid->extraEditor(f, 0, [this, code](const Value& v) {
            if (!m_filling)
                m_model.item(code).value = v;
        });
        // The casts are unchecked and rely on extraEditor returning an OptionalDateEdit for a date
        // field and a QLineEdit for the other types. Dates go to a map of their own because they
        // are shown through showDate rather than as text.
        if (f.type == apcond::ExtraDate)
            m_dates[code] = static_cast<ravel::OptionalDateEdit*>(editor);
        else
            m_edits[code] = static_cast<QLineEdit*>(editor);
        grid->setCellWidget(r, OperValueCol, editor);
    }
}

// Repaints the form from the model, and needs buildRows to have run, because most widgets are
// taken from the maps without a null test. Setting texts and indexes fires the same signals as
// user input; m_filling makes the row handlers ignore them and stops a nested call at the top.
void TfAPOper::FillGrid() {
    if (m_filling)
        return;
    m_filling = true;
    edCondition->setText(m_model.conditionName());
    edName->setText(m_model.name);
    for (int row : operRowOrder())
        grid->showRow(row, m_model.rowShown(row), m_model.rowCaption(row));
    for (auto it = m_modes.cbegin(); it != m_modes.cend(); ++it) {
        // The mode is found by its data: Given is at index 3 in an ordinary box and at 4 in a
        // currency box. A mode the box does not offer gives -1 and falls back to the blank item.
        const int at = it.value()->findData(m_model.rowMode(it.key()));
        it.value()->setCurrentIndex(at < 0 ? 0 : at);
    }
    const QHash<int, Value> chosen{{apcond::Kind, m_model.kind},
                                   {apcond::Direction, m_model.direction},
                                   {apcond::Correct, m_model.correct},
                                   {apcond::Purpose, m_model.itemValue(apfield::Koeff).value},
                                   {apcond::Formal, m_model.itemValue(apfield::Formal).value},
                                   {apcond::Func, m_model.itemValue(apfield::Func).value},
                                   {apcond::CurOper, m_model.sum.currency},
                                   {apcond::CurSys, m_model.offsetSum.currency}};
    // The map's iteration order does not matter, as each box is set independently and its handler
    // is silent during the fill.
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        ApParamGrid::selectValue(m_boxes.value(it.key()), it.value());
    m_edits.value(apcond::Own)->setText(m_model.ownName);
    m_edits.value(apcond::Other)->setText(m_model.otherName);
    m_edits.value(apcond::Counterparty)->setText(m_model.counterpartyName);
    m_edits.value(apcond::SumOper)->setText(m_model.sumText(false));
    m_edits.value(apcond::SumSys)->setText(m_model.sumText(true));
    for (int row : {apcond::PayBasic, apcond::PayAssignment, apcond::Contract, apcond::Comment})
        m_edits.value(row)->setText(m_model.itemValue(ApOperModel::codesOf(row).value(0)).value.toString());
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        if (it.key() < 0) {
            const Value v = m_model.itemValue(it.key()).value;
            it.value()->setText(v.isNull() ? QString() : DisplayFormat::formatValue(v, QString()));
        }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it)
        ApParamGrid::showDate(it.value(), m_model.itemValue(it.key()).value);
    // A value is given only under "указать".
    for (int row : operRowOrder()) {
        // These three have no mode and stay enabled as built.
        if (row == apcond::Kind || row == apcond::Direction || row == apcond::Correct)
            continue;
        const bool editable = valueEditable(row);
        if (QComboBox* b = m_boxes.value(row))
            b->setEnabled(editable);
        if (QToolButton* b = m_buttons.value(row))
            b->setEnabled(editable);
        // Only the typed texts from PayBasic to Comment are switched here, again by numeric range.
        // The read-only texts of objects and sums stay as they are, and their buttons carry the
        // state instead.
        if (QLineEdit* e = m_edits.value(row); e && row >= apcond::PayBasic && row <= apcond::Comment)
            e->setEnabled(editable);
    }
    // Settling with a counterparty has no distribution to give.
    const ApOperItem purpose = m_model.itemValue(apfield::Koeff);
    // Has to follow the general pass above, which would enable both boxes again if their own mode
    // is Given.
    if (purpose.mode == apmode::Given && Value::sameValue(purpose.value, Value(0)))
        for (int row : {apcond::Formal, apcond::Func})
            m_boxes.value(row)->setEnabled(false);
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        if (it.key() < 0)
            it.value()->setEnabled(valueEditable(it.key()));
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it)
        it.value()->setEnabled(valueEditable(it.key()));
    m_model.showWares();
    // Kind 1 is the ware template; Save applies the same test before sending the lines, so the
    // panel and the save agree.
    pnWares->setVisible(Value::sameValue(m_model.kind, Value(1)));
    m_filling = false;
    fillWares();
}

// Rebuilds the table from the wares dataset and sets the three actions that need at least one
// line. Adding is left alone, since it must work on an empty list. A closed dataset gives an empty
// table.
void TfAPOper::fillWares() {
    ClientDataSet& w = m_model.wares();
    const bool any = w.active() && !w.isEmpty();
    m_actions.aDelWare->setEnabled(any);
    m_actions.aClearWares->setEnabled(any);
    m_actions.aWareAmount->setEnabled(any);
    if (!w.active()) {
        tblWares->setRowCount(0);
        return;
    }
    // The loop below walks the dataset by moving its current record, so the position is remembered
    // here and put back afterwards.
    const int at = w.recNo();
    tblWares->setRowCount(w.recordCount());
    for (int r = 1; r <= w.recordCount(); ++r) {
        w.setRecNo(r);
        auto f = [&w](const char* n) { return w.fieldByName(QLatin1String(n))->value(); };
        const QStringList cells{QString::number(r), f("WareName").toString(), f("MeasureName").toString(),
                                f("Amount_Znak").isNull()
                                    ? QString()
                                    : WareAmountText(f("Amount_Znak"), f("Amount_Koeff"), f("Amount_B")),
                                QString()};
        for (int c = 0; c < cells.size(); ++c)
            tblWares->setItem(r - 1, c, new QTableWidgetItem(cells[c]));
    }
    // Records count from 1 and table rows from 0, so record 3 is selected as row 2. The test skips
    // an empty dataset, which has no record to return to.
    if (at > 0) {
        w.setRecNo(at);
        tblWares->setCurrentCell(at - 1, 3);
    }
}

// Writes a picked value to the model field behind the row, then repaints, because a choice can
// affect other rows: kind decides the ware panel, and purpose the two distribution boxes. An
// unknown row changes nothing and skips the repaint.
void TfAPOper::storeChoice(int row, const Value& value) {
    switch (row) {
    case apcond::Kind:
        m_model.setKind(value);
        break;
    case apcond::Direction:
        m_model.direction = value;
        break;
    case apcond::Correct:
        m_model.correct = value;
        break;
    case apcond::Purpose:
        m_model.item(apfield::Koeff).value = value;
        break;
    case apcond::Formal:
        m_model.item(apfield::Formal).value = value;
        break;
    case apcond::Func:
        m_model.item(apfield::Func).value = value;
        break;
    case apcond::CurOper:
    case apcond::CurSys: {
        ApOperSum& s = m_model.sumOf(row == apcond::CurSys);
        s.currency = value;
        // The name is taken from the box together with the id, so the two cannot drift apart in
        // the model.
        s.currencyName = m_boxes.value(row)->currentText();
        break;
    }
    default:
        return;
    }
    FillGrid();
}

void TfAPOper::chooseObject(bool own) {
    // The object mask depends on the kind, so without one there is nothing to offer and the user
    // is sent to choose the kind first.
    if (m_model.kind.isNull()) {
        grid->askKindFirst(OperValueCol);
        return;
    }
    Openers& o = Openers::get();
    if (!o.SelectObject)
        return;
    TSelectedObj obj;
    const QVector<int> codes = ApOperModel::codesOf(own ? apcond::Own : apcond::Other);
    // Starts the selector at the object already set. An object can be kept under one of several
    // codes, and the last filled one wins: values null, 12, null give 12.
    for (int c : codes)
        if (!m_model.itemValue(c).value.isNull())
            obj.ID = m_model.itemValue(c).value;
    if (!o.SelectObject(this, ApParamGrid::objectMask(m_model.kind, own, true), Value(m_model.business()),
                        obj))
        return;
    // The model may refuse the object, so its answer is kept until the grid shows the resulting
    // state, and only then does the error appear. The counterparty follows the other side alone,
    // and only when the object was accepted.
    const bool held = m_model.setObject(own, obj.ObjType, obj.ID, obj.Name);
    if (held && !own)
        m_model.counterpartyName = obj.CAName.toString();
    FillGrid();
    if (!held)
        DialogService::error(aptext::WrongObjectKind, {}, this);
}

void TfAPOper::editSum(bool offset) {
    // The dialog works on a copy that carries the template's current business; on cancel the copy
    // is dropped and the model keeps its sum.
    TSummData data = m_model.sumOf(offset).data;
    data.business = m_model.business();
    if (!EditAPSumFormula(offset ? aptext::SumSysCaption : aptext::SumOperCaption, data, offset))
        return;
    m_model.setSum(offset, data);
    FillGrid();
}

void TfAPOper::chooseCondition() {
    // Local copies go to the selector, so a cancelled choice leaves the model's condition
    // untouched.
    Value id = m_model.condition();
    QString name = m_model.conditionName();
    if (SelectAPCond(id, name, m_model.business())) {
        m_model.setCondition(id, name);
        FillGrid();
    }
}

// On failure the form is repainted before the cell is selected, because fillWares, called from
// FillGrid, moves the table's current cell and would undo the jump.
bool TfAPOper::Validate() {
    const ModelCheck c = m_model.check();
    if (c.passed())
        return true;
    FillGrid();
    const QString where = c.field;
    if (where.startsWith(QLatin1String("ware:")))
        tblWares->setCurrentCell(where.mid(5).toInt() - 1, 3);
    else
        grid->setCurrentCell(rowOf(where.toInt()), OperValueCol);
    DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::Ok, this);
    return false;
}

void TfAPOper::Save() {
    // Ware lines are sent only for kind 1 with the dataset open.
    bool sendWares = Value::sameValue(m_model.kind, Value(1)) && m_model.waresOpen();
    // Asked before anything is sent: a template that is no longer a ware one keeps or loses its lines.
    if (m_model.waresToClear()) {
        if (DialogService::show(MessageKind::Warning, aptext::CapConfirmClear, aptext::OperAskClearWares,
                                MessageButton::Yes | MessageButton::No, MessageButton::No,
                                this) == MessageButton::Yes) {
            m_model.clearWares();
            // The lines are now empty in the model, and sending that empty set is what passes the
            // removal on. After No the flag stays as computed, and the template is still saved.
            sendWares = true;
        }
    }
    WaitCursor wait;
    m_model.save(sendWares);
}

void TfAPOper::AddWareExecute() {
    Openers& o = Openers::get();
    // Needs both a registered object selector and an open wares dataset; otherwise the action does
    // nothing.
    if (!o.SelectObject || !m_model.waresOpen())
        return;
    TSelectedObj obj;
    ClientDataSet& w = m_model.wares();
    // The selector starts at the current line's ware, or at nothing when the list is empty.
    obj.ID = w.isEmpty() ? Value() : w.fieldByName(QStringLiteral("id_Goods"))->value();
    if (!o.SelectObject(this, ApParamGrid::WareMask, Value(m_model.business()), obj))
        return;
    WaitCursor wait;
    // The result is kept so that the table is refreshed before the duplicate warning covers it.
    const bool added = m_model.addWare(obj.ID, obj.Name);
    fillWares();
    tblWares->setFocus();
    if (!added)
        DialogService::show(MessageKind::Warning, aptext::CapWareTwice, aptext::WareTwice, MessageButton::Ok,
                            MessageButton::Ok, this);
}

// Removes the selected lines, or the dataset's current one when the table has no selection; the
// question names the ware in the second case and gives the count in the first. Selected row
// indexes are turned into record numbers by adding 1.
void TfAPOper::DelWareExecute() {
    ClientDataSet& w = m_model.wares();
    if (!w.active() || w.isEmpty())
        return;
    QVector<int> rows;
    for (const QModelIndex& i : tblWares->selectionModel()->selectedRows())
        rows.append(i.row() + 1);
    const QString question =
        rows.isEmpty()
            ? aptext::AskRemoveWare.arg(w.fieldByName(QStringLiteral("WareName"))->value().toString())
            : aptext::AskRemoveWares.arg(rows.size());
    if (DialogService::show(MessageKind::Confirmation, aptext::CapConfirmDelete, question,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    if (rows.isEmpty()) {
        w.deleteRecord();
    } else {
        // Deletes from the bottom up, since each deletion renumbers the records after it. For
        // records 2 and 5, 5 goes first and 2 keeps its number; the other way round, 5 would point
        // at the former record 6.
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (int r : rows) {
            w.setRecNo(r);
            w.deleteRecord();
        }
    }
    fillWares();
}

void TfAPOper::ClearWaresExecute() {
    // No is the default button here, while DelWareExecute defaults to Yes, because this empties
    // the whole list.
    if (DialogService::show(MessageKind::Warning, aptext::CapConfirmClear, aptext::OperAskClearWares,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    m_model.clearWares();
    fillWares();
}

void TfAPOper::WareAmountExecute() {
    ClientDataSet& w = m_model.wares();
    if (!w.active() || w.isEmpty())
        return;
    // Clicking in the table does not move the dataset, so the record is set from the current row
    // first; otherwise the amount could go to another ware.
    if (tblWares->currentRow() >= 0)
        w.setRecNo(tblWares->currentRow() + 1);
    Value koeff = w.fieldByName(QStringLiteral("Amount_Koeff"))->value();
    Value addend = w.fieldByName(QStringLiteral("Amount_B"))->value();
    QString znak = w.fieldByName(QStringLiteral("Amount_Znak"))->value().toString();
    if (!EditAPWareAmount(koeff, addend, znak))
        return;
    // The record enters edit mode only after the dialog is accepted, so a cancel leaves no edit
    // open. The three parts make up one formula and are posted together.
    w.edit();
    w.fieldByName(QStringLiteral("Amount_Koeff"))->setValue(koeff);
    w.fieldByName(QStringLiteral("Amount_B"))->setValue(addend);
    w.fieldByName(QStringLiteral("Amount_Znak"))->setValue(znak);
    w.post();
    fillWares();
}

#include "moc_TfAPOper.cpp"
