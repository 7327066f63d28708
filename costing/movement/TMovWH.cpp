/*
 * Runs the movement window for one warehouse over m_model and the movement frame. A warehouse
 * arrives by two routes: SetParams gives the opener's record to the model and initialises the
 * frame if the model says so, while chooseWarehouse stores the user's pick and reloads the frame.
 * Both routes end in TfMov_Goods::LoadMovGoods.
 */
#include "costing/movement/TMovWH.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "core/model/TSelectedObj.h"
#include "costing/movement/TfMov_Goods.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/ui/GuardedSlot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace {

constexpr quint16 WarehouseKindMask = 8;

} // namespace

TMovWH::WarehouseChooser& TMovWH::warehouseChooser() {
    static WarehouseChooser chooser = [](QWidget* owner, TSelectedObj& selection) {
        return SelectUnivObjectEx(owner, Value(ravel::func::WarehouseMovement), selection, Value(),
                                  WarehouseKindMask);
    };
    return chooser;
}

TMovWH::TMovWH(QWidget* parent) : MovWindow(QStringLiteral("TMovWH"), parent), m_model(*DM) {
    setObjectName(QStringLiteral("MovWH"));
    setWindowTitle(movtext::MovWHCaption);
    resize(1004, 569);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Склад"), this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    const ChooserRow chooser = addChooserRow(*layout, label, "edWH", "btnWH");
    edWH = chooser.edit;
    btnWH = chooser.button;

    fMov_Goods1 = new TfMov_Goods(this);
    fMov_Goods1->SetFiguresFormat(QStringLiteral("0.##"));
    layout->addWidget(fMov_Goods1, 1);
    addButtonRow(*layout);

    connectGuarded(btnWH, &QToolButton::clicked, this, &TMovWH::chooseWarehouse);
    connectGuarded(btnAdv, &QPushButton::clicked, this, &TMovWH::showAdvanced);
    // The registry may have no advanced opener set; showAdvanced tests it again before the call.
    btnAdv->setEnabled(Openers::get().ShowMovWH_Adv.isSet());
    loadPlacement();
}

void TMovWH::SetParams(const TParamBlnc& params, bool showEmpty) {
    // The model and the frame work on this copy, so the caller's record stays as it was.
    TParamBlnc record = params;
    const bool setUp = m_model.setParams(record, showEmpty, Options().ReadOneObj);
    edWH->setText(m_model.warehouseText());
    if (setUp)
        fMov_Goods1->InitMovGoods(record, showEmpty);
}

void TMovWH::chooseWarehouse() {
    // A local selection, so a cancelled chooser leaves the model, the edit and the frame
    // untouched.
    TSelectedObj selection;
    selection.ID = m_model.warehouse();
    selection.ObjType = objkind::Warehouse;
    if (!warehouseChooser()(this, selection))
        return;
    // Business "Shop" and warehouse "Main" give "Shop/Main"; the model keeps the same text as the
    // edit shows.
    const QString text = selection.BsnName + QLatin1Char('/') + selection.Name;
    m_model.choose(selection.ID, selection.id_Bsn, text);
    edWH->setText(text);
    // Not InitMovGoods: there is no record with dates or a ware here, so the period on screen
    // stays and only the warehouse and business change.
    fMov_Goods1->LoadMovGoods(m_model.warehouse(), m_model.business(), m_model.showEmpty());
}

void TMovWH::showAdvanced() {
    if (Openers::get().ShowMovWH_Adv)
        Openers::get().ShowMovWH_Adv(m_model.advancedParams());
}

void ShowMovWH(const TParamBlnc& params, bool showEmpty) {
    showMovWindow<TMovWH>(ravel::func::WarehouseMovement, [&](TMovWH& w) { w.SetParams(params, showEmpty); });
}

#include "moc_TMovWH.cpp"
