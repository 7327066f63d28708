/*
 * Shows one auto-posting condition as a grid of parameter rows and writes each edit into the model
 * as it is made. Load fills the model, buildRows creates the editors and BuildGrid copies the
 * model values into them. BuildGrid runs again after choices that affect other rows, and m_filling
 * is set meanwhile so that the change signals it causes are not stored as edits. Save then needs
 * no collecting from the editors and only calls the model.
 */
#include "autoposting/conditions/TfAPCond.h"

#include "autoposting/ApParamGrid.h"
#include "autoposting/model/ApTexts.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/OptionalDateEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// A Null number gives an empty field, so that it stays distinct from a stored 0.
QString condNumberText(const Value& v) {
    return v.isNull() ? QString() : DisplayFormat::formatValue(v, QString());
}

} // namespace

TfAPCond::TfAPCond(QWidget* parent) : QWidget(parent), m_model(*DM) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(50);
    layout->addWidget(Edit1);
    setFocusProxy(Edit1);
    connectGuarded(Edit1, &QLineEdit::textChanged, this,
                   [this](const QString& t) { m_model.params().name = t; });
    AdvStringGrid1 = new ApParamGrid(this, QStringLiteral("AdvStringGrid1"), 5);
    AdvStringGrid1->keepColumnWidths("TfAPCond", parent ? parent->window() : nullptr);
    layout->addWidget(AdvStringGrid1, 1);
    m_actions.miClearPar = new QAction(aptext::ClearParam, this);
    m_actions.miClearPar->setObjectName(QStringLiteral("miClearPar"));
    AdvStringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    AdvStringGrid1->addAction(m_actions.miClearPar);
    // The action carries no kind, so the kind is found by comparing the current row with the rows
    // of the four object kinds. On other rows nothing matches and nothing is cleared.
    connectGuarded(m_actions.miClearPar, &QAction::triggered, this, [this] {
        const int row = AdvStringGrid1->currentRow();
        for (int kind : {apcond::Own, apcond::Other, apcond::Counterparty, apcond::Ware})
            if (rowOf(kind) == row)
                clearObject(kind);
    });
    // Keeps the action enabled only on the four rows it can clear. It starts disabled below
    // because no such row has been entered yet.
    connectGuarded(AdvStringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        bool clears = false;
        for (int kind : {apcond::Own, apcond::Other, apcond::Counterparty, apcond::Ware})
            clears = clears || rowOf(kind) == row;
        m_actions.miClearPar->setEnabled(clears);
    });
    m_actions.miClearPar->setEnabled(false);
}

int TfAPCond::rowOf(int kind) const {
    return AdvStringGrid1->rowOf(kind);
}

bool TfAPCond::rowShown(int kind) const {
    return AdvStringGrid1->rowShown(kind);
}

QString TfAPCond::rowCaption(int kind) const {
    return AdvStringGrid1->rowCaption(kind);
}

// The order matters: buildRows takes the lookup data, the business name and the extra fields from
// the loaded model, and BuildGrid needs the editors that buildRows registers. If the model throws,
// the existing rows are still untouched, and EditAPCond reports the error.
void TfAPCond::Load(qint64 id, qint64 business, bool copy) {
    m_model.load(id, business, copy);
    buildRows();
    BuildGrid();
    // Typing replaces the name, "новое" of a copy above all.
    Edit1->selectAll();
}

void TfAPCond::Save() {
    WaitCursor wait;
    m_model.save();
}

// A single editor spans three columns, the room that a sum row divides between its operator and
// two values.
void TfAPCond::setValueCell(int row, QWidget* w) {
    AdvStringGrid1->setSpan(row, ApParamGrid::ValueCol, 1, 3);
    AdvStringGrid1->setCellWidget(row, ApParamGrid::ValueCol, w);
}

// Builds the cell of an object row and registers its edit under the kind, where BuildGrid finds it
// to show the name. Clearing hangs on textEdited, which Qt sends for typing but not for setText,
// so showing a name does not drop the object.
QWidget* TfAPCond::objectCell(int kind, const char* edit, const char* button) {
    QLineEdit* ed = nullptr;
    QToolButton* btn = nullptr;
    QWidget* cell = AdvStringGrid1->chooserCell(edit, button, &ed, &btn);
    m_edits[kind] = ed;
    // Objects are chosen with the button; typed text only removes the choice.
    connectGuarded(ed, &QLineEdit::textEdited, this, [this, kind] { clearObject(kind); });
    connectGuarded(btn, &QToolButton::clicked, this, [this, kind] { chooseObject(kind); });
    return cell;
}

// Builds all rows anew for the loaded condition. The maps are emptied together with the grid
// because they hold bare pointers to the editors placed in it.
void TfAPCond::buildRows() {
    AdvStringGrid1->clearRows();
    m_boxes.clear();
    m_edits.clear();
    m_dates.clear();
    ApCondParams& p = m_model.params();
    // Rows with a fixed set of choices are described here and get their box before the switch.
    // Lookup rows get theirs inside it. Both kinds then share the wiring after the switch, while
    // rows with other editors leave box at nullptr and skip it.
    const struct {
        int kind;
        const char* name;
        const QVector<ApChoice>& items;
    } choices[] = {{apcond::Kind, "cbOperVid", apchoices::kinds()},
                   {apcond::Direction, "cbOperTypeIn", apchoices::directions()},
                   {apcond::Correct, "cbCorrect", apchoices::yesNo()},
                   {apcond::Automatic, "cbAutoGen", apchoices::yesNo()},
                   {apcond::Purpose, "cbKoef", apchoices::purposes()}};
    for (int kind : ApCondModel::rowOrder()) {
        const int row = AdvStringGrid1->addRow(kind, ApCondModel::caption(kind));
        QComboBox* box = nullptr;
        for (const auto& c : choices)
            if (c.kind == kind)
                box = AdvStringGrid1->choiceBox(c.name, c.items);
        switch (kind) {
        case apcond::Business: {
            auto* ed = new QLineEdit(p.businessName, AdvStringGrid1);
            ed->setObjectName(QStringLiteral("edBusiness"));
            ed->setReadOnly(true);
            setValueCell(row, ed);
            break;
        }
        case apcond::Own:
            setValueCell(row, objectCell(kind, "edOwn", "btnOwn"));
            break;
        case apcond::Other:
            setValueCell(row, objectCell(kind, "edOther", "btnOther"));
            break;
        case apcond::Counterparty:
            setValueCell(row, objectCell(kind, "edCA", "btnCA"));
            break;
        case apcond::Ware:
            setValueCell(row, objectCell(kind, "edGoods", "btnGoods"));
            break;
        case apcond::Formal:
            box = AdvStringGrid1->lookupBox("lcFormalDistrib", m_model.formal(),
                                            QStringLiteral("id_FormalDistrib"));
            break;
        case apcond::Func:
            box =
                AdvStringGrid1->lookupBox("lcFuncDistrib", m_model.func(), QStringLiteral("id_FuncDistrib"));
            break;
        case apcond::CurOper:
            box = AdvStringGrid1->lookupBox("lcCurOper", m_model.currencies(), QStringLiteral("Id_Currency"));
            break;
        case apcond::CurSys:
            box = AdvStringGrid1->lookupBox("lcCurSys", m_model.currencies(), QStringLiteral("Id_Currency"));
            break;
        case apcond::PayBasic:
        case apcond::PayAssignment:
        case apcond::Contract:
        case apcond::Comment: {
            static const QHash<int, QString> edits{{apcond::PayBasic, QStringLiteral("edPayBasic")},
                                                   {apcond::PayAssignment, QStringLiteral("edPayAssignment")},
                                                   {apcond::Contract, QStringLiteral("edContract")},
                                                   {apcond::Comment, QStringLiteral("edComment")}};
            auto* ed = new QLineEdit(AdvStringGrid1);
            ed->setObjectName(edits.value(kind));
            ed->setMaxLength(1000);
            // An emptied field is stored as Null, not as an empty string.
            connectGuarded(ed, &QLineEdit::textChanged, this, [this, kind](const QString& t) {
                if (!m_filling)
                    m_model.params().texts[kind] = t.isEmpty() ? Value() : Value(t);
            });
            m_edits[kind] = ed;
            setValueCell(row, ed);
            break;
        }
        case apcond::SumOper:
        case apcond::SumSys: {
            // Both sum rows share this code. The flag picks the object names, the caption and the
            // members that BuildGrid later fills, so the two sets of editors must stay parallel.
            const bool oper = kind == apcond::SumOper;
            QComboBox* op =
                AdvStringGrid1->choiceBox(oper ? "cbCondOper" : "cbCondSys", apchoices::operators());
            auto* first = new QLineEdit(AdvStringGrid1);
            first->setObjectName(oper ? QStringLiteral("edOper1") : QStringLiteral("edSys1"));
            auto* second = new QLineEdit(AdvStringGrid1);
            second->setObjectName(oper ? QStringLiteral("edOper2") : QStringLiteral("edSys2"));
            AdvStringGrid1->setCellWidget(row, 2, op);
            AdvStringGrid1->setCellWidget(row, 3, first);
            AdvStringGrid1->setCellWidget(row, 4, second);
            for (QLineEdit* e : {first, second})
                NumberField::attach(e, oper ? aptext::SumOperCaption : aptext::SumSysCaption);
            (oper ? cbCondOper : cbCondSys) = op;
            (oper ? edOper1 : edSys1) = first;
            (oper ? edOper2 : edSys2) = second;
            // The grid is built again because the operator decides whether the second value can be
            // entered. An index below 0 means nothing is selected, and the stored operator is
            // kept.
            connectGuarded(op, &QComboBox::currentIndexChanged, this, [this, kind, op] {
                if (m_filling || op->currentIndex() < 0)
                    return;
                m_model.sumOf(kind).op = static_cast<int>(op->currentData().value<Value>().toInt());
                BuildGrid();
            });
            // The number is stored without building the grid again: that would set the text from
            // the parsed value and could change it under the user's typing.
            connectGuarded(first, &QLineEdit::textChanged, this, [this, kind](const QString& t) {
                if (!m_filling)
                    m_model.sumOf(kind).first = ApCondModel::numberOf(t);
            });
            connectGuarded(second, &QLineEdit::textChanged, this, [this, kind](const QString& t) {
                if (!m_filling)
                    m_model.sumOf(kind).second = ApCondModel::numberOf(t);
            });
            break;
        }
        default:
            break;
        }
        if (box) {
            // Registered for BuildGrid, which selects the stored value through this map.
            m_boxes[kind] = box;
            setValueCell(row, box);
            connectGuarded(box, &QComboBox::currentIndexChanged, this, [this, kind, box] {
                if (!m_filling)
                    storeChoice(kind, box->currentData().value<Value>());
            });
        }
    }
    AdvStringGrid1->addHeading(aptext::ExtraHeading, 4);
    for (const ApExtraField& f : m_model.extraFields()) {
        const int row = AdvStringGrid1->addRow(f.code(), f.name);
        const int code = f.code();
        // The row is already added at this point, so a field with a number outside 1 to
        // ExtraSlots, 0 for instance, still shows its name but has no editor.
        if (f.number < 1 || f.number > apcond::ExtraSlots)
            continue;
        // A cleared extra field is removed from the map instead of being kept as Null. BuildGrid
        // reads a missing key as Null, so the field is then shown empty.
        QWidget* editor = AdvStringGrid1->extraEditor(f, 255, [this, code](const Value& v) {
            if (m_filling)
                return;
            if (v.isNull())
                m_model.params().extra.remove(code);
            else
                m_model.params().extra[code] = v;
        });
        // The casts are unchecked and rely on extraEditor giving a date edit for ExtraDate and a
        // line edit for the other types. A new field type with another editor needs its own branch
        // here.
        if (f.type == apcond::ExtraDate)
            m_dates[code] = static_cast<OptionalDateEdit*>(editor);
        else
            m_edits[code] = static_cast<QLineEdit*>(editor);
        setValueCell(row, editor);
    }
}

// Copies the model into the editors, including which rows are shown and under what caption.
// Setting a value fires the editors' change signals, and m_filling stops their handlers from
// storing it or starting a second pass.
void TfAPCond::BuildGrid() {
    if (m_filling)
        return;
    m_filling = true;
    ApCondParams& p = m_model.params();
    Edit1->setText(p.name);
    for (int kind : ApCondModel::rowOrder())
        AdvStringGrid1->showRow(kind, m_model.rowShown(kind), m_model.rowCaption(kind));
    const QHash<int, Value> chosen{
        {apcond::Kind, p.operVid},      {apcond::Direction, p.operTypeIn}, {apcond::Correct, p.correct},
        {apcond::Automatic, p.autoGen}, {apcond::Purpose, p.koeff},        {apcond::Formal, p.formal},
        {apcond::Func, p.func},         {apcond::CurOper, p.curOper},      {apcond::CurSys, p.curSys}};
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        ApParamGrid::selectValue(m_boxes.value(it.key()), it.value());
    // A distribution is asked for only with a purpose chosen.
    const bool purpose = !p.koeff.isNull();
    // A box that already holds a value stays enabled without a purpose, so the value can still be
    // changed. With no purpose, a formal distribution set and no functional one, the first box is
    // enabled and the second is not.
    m_boxes.value(apcond::Formal)->setEnabled(purpose || !p.formal.isNull());
    m_boxes.value(apcond::Func)->setEnabled(purpose || !p.func.isNull());
    m_edits.value(apcond::Own)->setText(p.own.name);
    m_edits.value(apcond::Other)->setText(p.other.name);
    m_edits.value(apcond::Counterparty)->setText(p.counterpartyName);
    m_edits.value(apcond::Ware)->setText(p.goodsName);
    for (int kind : {apcond::PayBasic, apcond::PayAssignment, apcond::Contract, apcond::Comment})
        m_edits.value(kind)->setText(p.texts.value(kind).toString());
    const struct {
        const ApCondSum& sum;
        QComboBox* op;
        QLineEdit* first;
        QLineEdit* second;
    } sums[] = {{p.sum, cbCondOper, edOper1, edOper2}, {p.offsetSum, cbCondSys, edSys1, edSys2}};
    for (const auto& s : sums) {
        // The operator is found by its stored value, not by its position. If it is not in the list
        // findData gives -1 and the box shows no selection.
        s.op->setCurrentIndex(s.op->findData(QVariant::fromValue(Value(s.sum.op))));
        s.first->setText(condNumberText(s.sum.first));
        s.second->setText(condNumberText(s.sum.second));
        // The second value counts only between two values.
        s.second->setEnabled(s.sum.usesSecond());
        s.second->setReadOnly(!s.sum.usesSecond());
    }
    // m_edits holds the object and text rows together with the extra fields. Negative keys mark
    // the extra ones, so the rows filled above are passed over here.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        if (it.key() < 0)
            it.value()->setText(condNumberText(p.extra.value(it.key())));
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it)
        ApParamGrid::showDate(it.value(), p.extra.value(it.key()));
    m_filling = false;
}

// Stores a choice made in a box under its kind. The operation kind goes through the model's
// setKind instead of a plain assignment, so it must not be set directly here. The grid is built
// again because one choice can affect other rows: a purpose, for example, enables the two
// distribution boxes.
void TfAPCond::storeChoice(int kind, const Value& value) {
    ApCondParams& p = m_model.params();
    switch (kind) {
    case apcond::Kind:
        m_model.setKind(value);
        break;
    case apcond::Direction:
        p.operTypeIn = value;
        break;
    case apcond::Correct:
        p.correct = value;
        break;
    case apcond::Automatic:
        p.autoGen = value;
        break;
    case apcond::Purpose:
        p.koeff = value;
        break;
    case apcond::Formal:
        p.formal = value;
        break;
    case apcond::Func:
        p.func = value;
        break;
    case apcond::CurOper:
        p.curOper = value;
        break;
    case apcond::CurSys:
        p.curSys = value;
        break;
    default:
        return;
    }
    BuildGrid();
}

// Forgets the object of a row, whether asked for by the menu or by typing into its edit. The id
// and the name are cleared together, since the name alone would show an object that is no longer
// chosen.
void TfAPCond::clearObject(int kind) {
    ApCondParams& p = m_model.params();
    switch (kind) {
    case apcond::Own:
        p.own.clear();
        break;
    case apcond::Other:
        p.other.clear();
        break;
    case apcond::Counterparty:
        p.counterparty = Value();
        p.counterpartyName.clear();
        break;
    case apcond::Ware:
        p.goods = Value();
        p.goodsName.clear();
        break;
    default:
        return;
    }
    // Typed text stays in its cell until the grid is built again.
    if (!m_edits.value(kind)->hasFocus())
        BuildGrid();
}

// Lets the user choose the object of a row through the selectors registered in Openers; when the
// selector is not set, nothing happens. The counterparty has its own selector, while goods and the
// two sides of the operation share SelectObject with different masks.
void TfAPCond::chooseObject(int kind) {
    ApCondParams& p = m_model.params();
    Openers& o = Openers::get();
    if (kind == apcond::Counterparty) {
        // The selector works on copies, so cancelling leaves the condition as it was.
        Value id = p.counterparty;
        QString name = p.counterpartyName;
        if (!o.SelectCA || !o.SelectCA(id, name, Value(), Value(p.business), -1))
            return;
        // A counterparty chosen by hand replaces the object of the other side, which is therefore
        // cleared.
        p.other.clear();
        p.counterparty = id;
        p.counterpartyName = name;
        BuildGrid();
        return;
    }
    if (!o.SelectObject)
        return;
    TSelectedObj obj;
    if (kind == apcond::Ware) {
        // The selector gets -1 when no goods are chosen yet.
        obj.ID = p.goods.isNull() ? Value(-1) : p.goods;
        if (!o.SelectObject(this, ApParamGrid::WareMask, Value(p.business), obj))
            return;
        p.goods = obj.ID;
        p.goodsName = obj.Name;
        BuildGrid();
        return;
    }
    // The mask of objects offered for either side is derived from the operation kind, so the kind
    // has to be chosen first.
    if (p.operVid.isNull()) {
        AdvStringGrid1->askKindFirst(ApParamGrid::ValueCol);
        return;
    }
    ApPlace& place = kind == apcond::Own ? p.own : p.other;
    obj.ID = place.id();
    obj.ObjType = static_cast<quint8>(place.kind());
    if (!o.SelectObject(this, ApParamGrid::objectMask(p.operVid, kind == apcond::Own, false),
                        Value(p.business), obj))
        return;
    const bool held = place.set(obj.ObjType, obj.ID, obj.Name, kind == apcond::Other);
    // An object of the other side that belongs to a counterparty brings that counterparty along.
    // One without it leaves the counterparty already stored unchanged.
    if (held && kind == apcond::Other && !obj.id_ContrAgent.isNull()) {
        p.counterparty = obj.id_ContrAgent;
        p.counterpartyName = obj.CAName.toString();
    }
    // Built before the error is shown, so the cell behind the message already shows what the
    // condition holds.
    BuildGrid();
    if (!held)
        DialogService::error(aptext::WrongObjectKind, {}, this);
}

#include "moc_TfAPCond.cpp"
