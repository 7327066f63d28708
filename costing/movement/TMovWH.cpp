#include "costing/movement/TMovWH.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "core/FormPlacement.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "costing/movement/TfMov_Goods.h"
#include "costing/movement/model/MovTexts.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using ravel::Value;

namespace {

constexpr quint16 WarehouseKindMask = 8;

QString movWHPlacementKey() {
    return RegKeyPath() + QStringLiteral("\\TMovWH");
}

} // namespace

TMovWH::WarehouseChooser& TMovWH::warehouseChooser() {
    static WarehouseChooser chooser = [](QWidget* owner, TSelectedObj& selection) {
        return SelectUnivObjectEx(owner, Value(ravel::func::WarehouseMovement), selection, Value(),
                                  WarehouseKindMask);
    };
    return chooser;
}

TMovWH::TMovWH(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("MovWH"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(movtext::MovWHCaption);
    resize(1004, 569);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Склад"), this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    edWH = new QLineEdit(this);
    edWH->setObjectName(QStringLiteral("edWH"));
    edWH->setReadOnly(true);
    btnWH = new QToolButton(this);
    btnWH->setObjectName(QStringLiteral("btnWH"));
    btnWH->setText(QStringLiteral("..."));
    top->addWidget(label);
    top->addWidget(edWH, 1);
    top->addWidget(btnWH);
    layout->addLayout(top);

    fMov_Goods1 = new TfMov_Goods(this);
    fMov_Goods1->SetFiguresFormat(QStringLiteral("0.##"));
    layout->addWidget(fMov_Goods1, 1);

    auto* bottom = new QHBoxLayout;
    btnAdv = new QPushButton(QStringLiteral("Расширенный вариант"), this);
    btnAdv->setObjectName(QStringLiteral("btnAdv"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnAdv);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connect(btnWH, &QToolButton::clicked, this, &TMovWH::chooseWarehouse);
    connect(btnAdv, &QPushButton::clicked, this, &TMovWH::showAdvanced);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    btnAdv->setEnabled(Openers::get().ShowMovWH_Adv.isSet());
    LoadFormPlacement(this, movWHPlacementKey());
}

TMovWH::~TMovWH() {
    try {
        SaveFormPlacement(this, movWHPlacementKey());
    } catch (...) {
        // A placement that cannot be written costs nothing else.
    }
}

void TMovWH::SetParams(const TParamBlnc& params, bool showEmpty) {
    TParamBlnc record = params;
    const bool setUp = m_model.setParams(record, showEmpty, Options().ReadOneObj);
    edWH->setText(m_model.warehouseText());
    if (setUp)
        fMov_Goods1->InitMovGoods(record, showEmpty);
}

void TMovWH::chooseWarehouse() {
    TSelectedObj selection;
    selection.ID = m_model.warehouse();
    selection.ObjType = 3;
    if (!warehouseChooser()(this, selection))
        return;
    const QString text = selection.BsnName + QLatin1Char('/') + selection.Name;
    m_model.choose(selection.ID, selection.id_Bsn, text);
    edWH->setText(text);
    fMov_Goods1->LoadMovGoods(m_model.warehouse(), m_model.business(), m_model.showEmpty());
}

void TMovWH::showAdvanced() {
    if (Openers::get().ShowMovWH_Adv)
        Openers::get().ShowMovWH_Adv(m_model.advancedParams());
}

void ShowMovWH(const TParamBlnc& params, bool showEmpty) {
    DM->CheckRight(ravel::func::WarehouseMovement, Value());
    std::unique_ptr<TMovWH> w(new TMovWH);
    w->SetParams(params, showEmpty);
    w->show();
    w.release();
}

#include "moc_TMovWH.cpp"
