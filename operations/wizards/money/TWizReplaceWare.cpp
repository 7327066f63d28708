/*
 * Lets a person pick a business, a source, a destination and the wares to move, then has m_model
 * do the transfer. The widgets pass each pick to the model and show back the names it gives. The
 * business comes first: neither chooser opens until it has a name, and when the model takes a new
 * one both names are cleared. Changes of mode, tree or chosen list go through
 * updateSourceActions() and updateChosenActions(), which switch the move buttons and "OK".
 * check(), confirmText() and run() then hand over to the model, and run() turns its result into
 * the outcome's text and id.
 */
#include "operations/wizards/money/TWizReplaceWare.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/wares/TfWare.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace T = MoneyWizTexts;
using ravel::connectGuarded;
using ravel::DialogService;
using ravel::MessageButton;
using ravel::Value;

TWizReplaceWare::TWizReplaceWare(QObject* owner)
    : TWizListWindow(T::CapReplaceWare, T::GrpChosenWares, owner), m_model(*DM) {
    // The base class is constructed before m_model, so the list can be handed over only here, in
    // the body.
    setChosenList(m_model.chosen);
    auto* top = new QHBoxLayout;
    fBsnSelector1 = makeBusinessSelector();
    top->addWidget(fBsnSelector1, 1);
    top->addWidget(new QLabel(OperTexts::GrpWares, gbSource));
    cbG = new QComboBox(gbSource);
    cbG->setObjectName(QStringLiteral("cbG"));
    cbG->addItems({T::ModeAllWares, T::ModeChosenWares});
    top->addWidget(cbG);
    sourceLayout->addLayout(top);

    auto* places = new QHBoxLayout;
    // The pointers come in by reference, so each call fills two members (edName and Button1, then
    // edName2 and Button2). They are null until then, which is why the object names are set after
    // the calls.
    const auto place = [&](const QString& label, QLineEdit*& edit, QToolButton*& button) {
        places->addWidget(new QLabel(label, gbSource));
        edit = new QLineEdit(gbSource);
        // Read-only: the text changes only through applySource(), applyDestination() and the
        // clearing in businessChanged(), so it cannot drift from the model's choice by typing.
        edit->setReadOnly(true);
        places->addWidget(edit, 1);
        button = new QToolButton(gbSource);
        button->setText(QStringLiteral("..."));
        places->addWidget(button);
    };
    place(T::LblSource, edName, Button1);
    place(T::LblTarget, edName2, Button2);
    edName->setObjectName(QStringLiteral("edName"));
    Button1->setObjectName(QStringLiteral("Button1"));
    edName2->setObjectName(QStringLiteral("edName2"));
    Button2->setObjectName(QStringLiteral("Button2"));
    sourceLayout->addLayout(places);

    fWare1 = new TfWare(gbSource);
    fWare1->setObjectName(QStringLiteral("fWare1"));
    sourceLayout->addWidget(fWare1, 1);
    // A double click adds the ware instead of opening it.
    fWare1->useAsChooser([this] {
        // A double click obeys the same state as the ">" button, so it adds nothing while that
        // action is off.
        if (m_actions.aAddOne->isEnabled())
            m_actions.aAddOne->trigger();
    });
    // The dataset signals a reset when it opens, closes or is filtered anew, and each of these can
    // change whether there are wares to add.
    connectGuarded(&fWare1->model().cdsGoods, &ravel::ClientDataSet::dataReset, this,
                   &TWizReplaceWare::updateSourceActions);
    connectGuarded(fWare1, &TfWare::categoryChanged, this, [this] {
        updateSourceActions();
        // Among categories ">" goes off here until childChanged reports a selection; among wares
        // it keeps the state updateSourceActions() has just given it.
        m_actions.aAddOne->setEnabled(fWare1->showsWares() && m_actions.aAddOne->isEnabled());
    });
    connect(fWare1, &TfWare::childChanged, this,
            [this](bool selected) { m_actions.aAddOne->setEnabled(selected); });

    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TWizReplaceWare::businessChanged);
    connectGuarded(Button1, &QToolButton::clicked, this, &TWizReplaceWare::Button1Click);
    connectGuarded(Button2, &QToolButton::clicked, this, &TWizReplaceWare::Button2Click);
    connectGuarded(cbG, &QComboBox::currentIndexChanged, this, &TWizReplaceWare::cbGChange);
    businessChanged();
    cbG->setCurrentIndex(ReplaceWareModel::ChosenWares);
    // The combo box signals only a change of index. The direct call sets up the buttons and the
    // tree even if ChosenWares was current already.
    cbGChange();
}

TWizReplaceWare::~TWizReplaceWare() = default;

void TWizReplaceWare::businessChanged() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    // When the model answers false, the tree, both names and the buttons stay as they are.
    if (!m_model.setBusiness(bsn))
        return;
    // Nothing of the former business stays chosen: its warehouses and wares are not this one's.
    fWare1->Init(Value(), bsn, Value(false));
    edName->clear();
    edName2->clear();
    updateChosenActions();
    updateSourceActions();
}

// A name of spaces alone counts as no business. The person gets the message and the focus goes to
// the name before false is returned, so callers simply stop.
bool TWizReplaceWare::businessChosen() {
    if (!fBsnSelector1->GetBsnName().trimmed().isEmpty())
        return true;
    DialogService::error(OperTexts::TxtNoBusiness, T::CapNoBusiness, this);
    fBsnSelector1->focusName();
    return false;
}

void TWizReplaceWare::Button1Click() {
    if (!businessChosen())
        return;
    TSelectedObj obj;
    // The present source is passed in as the starting object; without one obj goes in as
    // constructed. If the chooser returns false, the earlier choice stays.
    if (!m_model.srcWH().isNull()) {
        obj.ID = m_model.srcWH();
        obj.ObjType = objkind::Warehouse;
    }
    if (SelectUnivObject(this, static_cast<int>(fBsnSelector1->GetID_Bsn().toInt()), obj, Value(), 8))
        applySource(obj);
}

void TWizReplaceWare::Button2Click() {
    if (!businessChosen())
        return;
    TSelectedObj obj;
    // The destination is kept under one of three ids, and the one that is set becomes the starting
    // object: with only dstRepr() set, obj gets that id and ObjType 7. The loop has no break, so
    // of several set ids the last would win.
    for (const auto& [id, kind] :
         {std::pair{m_model.dstWH(), 3}, {m_model.dstRepr(), 7}, {m_model.dstManufact(), 4}})
        if (!id.isNull()) {
            obj.ID = id;
            obj.ObjType = static_cast<quint8>(kind);
        }
    if (SelectUnivObject(this, static_cast<int>(fBsnSelector1->GetID_Bsn().toInt()), obj, Value(), 152))
        applyDestination(obj);
}

void TWizReplaceWare::applySource(const TSelectedObj& obj) {
    m_model.setSource(obj);
    // The name is read back from the model after it took the object, so the field shows what the
    // model holds.
    edName->setText(m_model.srcName());
}

void TWizReplaceWare::applyDestination(const TSelectedObj& obj) {
    m_model.setDestination(obj);
    edName2->setText(m_model.dstName());
}

void TWizReplaceWare::cbGChange() {
    m_model.setMode(cbG->currentIndex());
    const bool chosenOnly = m_model.mode() == ReplaceWareModel::ChosenWares;
    fWare1->setEnabled(chosenOnly);
    gbChosen->setEnabled(chosenOnly);
    // updateSourceActions() returns at once outside ChosenWares mode and would leave the actions
    // as they were, so they are switched off here.
    if (!chosenOnly)
        for (QAction* a : {m_actions.aAddOne, m_actions.aDelOne, m_actions.aAddAll, m_actions.aDelAll})
            a->setEnabled(false);
    else
        updateSourceActions();
    updateChosenActions();
}

void TWizReplaceWare::updateChosenActions() {
    const bool chosenOnly = m_model.mode() == ReplaceWareModel::ChosenWares;
    btnOk->setEnabled(m_model.okEnabled());
    m_actions.aDelOne->setEnabled(chosenOnly && !m_model.chosen.isEmpty());
    m_actions.aDelAll->setEnabled(chosenOnly && !m_model.chosen.isEmpty());
}

void TWizReplaceWare::updateSourceActions() {
    // The dataset can reset while the tree is disabled, for instance on a change of business;
    // without this return that would switch the add buttons back on.
    if (m_model.mode() != ReplaceWareModel::ChosenWares)
        return;
    const bool wares = fWare1->model().cdsGoods.active() && !fWare1->model().cdsGoods.isEmpty();
    const bool onWares = fWare1->showsWares();
    // Among wares both buttons need an open dataset with rows. Among categories ">" needs a
    // selected child and ">>" at least one child: with three children and none selected, ">" is
    // off and ">>" is on.
    m_actions.aAddOne->setEnabled(onWares ? wares : fWare1->hasChildSelected());
    m_actions.aAddAll->setEnabled(onWares ? wares : fWare1->childCount() > 0);
}

// Among categories this adds the whole selected category after a question whose default is No;
// among wares it adds the selected rows.
void TWizReplaceWare::addOne() {
    if (!fWare1->showsWares()) {
        const QString text = fWare1->GetSelChildName();
        if (DialogService::confirm(QStringLiteral("Добавить все товары из категории ") + text +
                                       QLatin1Char('?'),
                                   MessageButton::Yes | MessageButton::No, MessageButton::No, QString(),
                                   this) == MessageButton::Yes) {
            ravel::WaitCursor wait;
            m_model.AddCategory(fWare1->GetSelChildID().toInt());
        }
    } else {
        ravel::ClientDataSet& goods = fWare1->model().cdsGoods;
        const int id = goods.fieldIndex(QStringLiteral("id_Goods"));
        const int name = goods.fieldIndex(QStringLiteral("Name"));
        QVector<int> rows = fWare1->selectedWareRows();
        // With no row or a single one selected, the current row is taken instead. A negative row
        // number is skipped in the loop below.
        if (rows.size() < 2)
            rows = {goods.currentRow()};
        for (int row : rows)
            if (row >= 0)
                m_model.chosen.add(goods.valueAt(row, id).toInt(), goods.valueAt(row, name).toString());
    }
    updateChosenActions();
}

void TWizReplaceWare::addAll() {
    if (fWare1->showsWares()) {
        ravel::ClientDataSet& goods = fWare1->model().cdsGoods;
        const int id = goods.fieldIndex(QStringLiteral("id_Goods"));
        const int name = goods.fieldIndex(QStringLiteral("Name"));
        // Rows are counted along the dataset's view, so wares hidden by its filter are not added.
        for (int row = 0; row < goods.visibleRowCount(); ++row)
            m_model.chosen.add(goods.valueAt(row, id).toInt(), goods.valueAt(row, name).toString());
    } else {
        // The same count serves the question and the loop: with 3 children the person is asked
        // about 3 categories, and children 0, 1 and 2 are added.
        const int count = fWare1->childCount();
        if (DialogService::confirm(QStringLiteral("Добавить все товары из ") + QString::number(count) +
                                       QStringLiteral(" категорий?"),
                                   MessageButton::Yes | MessageButton::No, MessageButton::No, QString(),
                                   this) == MessageButton::Yes) {
            ravel::WaitCursor wait;
            for (int i = 0; i < count; ++i)
                m_model.AddCategory(fWare1->GetChildID(i).toInt());
        }
    }
    updateChosenActions();
}

ModelCheck TWizReplaceWare::check() {
    return m_model.Validate();
}

// Any name other than these two, an empty one included, leads to the grid.
void TWizReplaceWare::focusField(const QString& field) {
    if (field == QLatin1String("source"))
        edName->setFocus();
    else if (field == QLatin1String("destination"))
        edName2->setFocus();
    else
        grdCA->setFocus();
}

QString TWizReplaceWare::confirmText() const {
    return m_model.confirmText(fBsnSelector1->GetBsnName());
}

// The model reports its progress through the callback while it works. An exception from Generate()
// is not caught here and goes on to the caller.
TWizListWindow::Outcome TWizReplaceWare::run() {
    const ReplaceWareModel::Result r = m_model.Generate(
        [this](const QString& text, int position, int count) { showProgress(text, position, count); });
    return {T::DoneWaresHead + QString::number(r.moved) + T::DoneWaresTail, r.id};
}

#include "moc_TWizReplaceWare.cpp"
