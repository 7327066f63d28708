#include "costing/movement/TMovCA.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/FormPlacement.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "costing/movement/TMovCA_Adv.h"
#include "costing/movement/TfMov_WareUn.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/net/ServerConnection.h"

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

constexpr quint8 CounterpartyObjType = 5;

QString movCAPlacementKey() {
    return RegKeyPath() + QStringLiteral("\\TMovCA");
}

} // namespace

TMovCA::CounterpartyChooser& TMovCA::counterpartyChooser() {
    static CounterpartyChooser chooser = [](QWidget* owner, TSelectedObj& selection) {
        return SelectCA(owner, selection, Value(0), Value(), ravel::func::AccountsWarehouses);
    };
    return chooser;
}

TMovCA::TMovCA(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("MovCA"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(movtext::MovCACaption);
    resize(726, 612);
    setMinimumWidth(725);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    edCA = new QLineEdit(this);
    edCA->setObjectName(QStringLiteral("edCA"));
    edCA->setReadOnly(true);
    btnCA = new QToolButton(this);
    btnCA->setObjectName(QStringLiteral("btnCA"));
    btnCA->setText(QStringLiteral("..."));
    top->addWidget(new QLabel(QStringLiteral("Контрагент"), this));
    top->addWidget(edCA, 1);
    top->addWidget(btnCA);
    layout->addLayout(top);
    fMov_WareUn1 = new TfMov_WareUn(this);
    fMov_WareUn1->HideStateBands();
    layout->addWidget(fMov_WareUn1, 1);
    auto* bottom = new QHBoxLayout;
    btnAdv = new QPushButton(QStringLiteral("Расширенный вариант"), this);
    btnAdv->setObjectName(QStringLiteral("btnAdv"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnAdv);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connect(btnCA, &QToolButton::clicked, this, &TMovCA::chooseCounterparty);
    connect(btnAdv, &QPushButton::clicked, this, &TMovCA::showAdvanced);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    LoadFormPlacement(this, movCAPlacementKey());
}

TMovCA::~TMovCA() {
    try {
        SaveFormPlacement(this, movCAPlacementKey());
    } catch (...) {
        // A placement that cannot be written costs nothing else.
    }
}

void TMovCA::SetParams(int, const TParamBlnc& params) {
    if (!params.id_ContrAgent.isNull()) {
        m_selection.ID = params.id_ContrAgent;
        QVector<Value> args{params.id_ContrAgent};
        m_selection.Name = DM->rsCA->call(ravel::names::method::GetCAName, args).toString();
        edCA->setText(m_selection.Name);
    } else {
        m_selection.ID = Value();
    }
    if (!params.id_business.isNull())
        m_selection.id_Bsn = params.id_business;
}

void TMovCA::chooseCounterparty() {
    m_selection.ObjType = CounterpartyObjType;
    if (counterpartyChooser()(this, m_selection)) {
        edCA->setText(m_selection.Name);
        MovWareUnModel::Lists lists;
        const QString id = m_selection.ID.isNull() ? QString() : QString::number(m_selection.ID.toInt());
        lists.counterparties = [id] { return id.isEmpty() ? Value() : Value(id); };
        fMov_WareUn1->InitMovWareUn(MovWareUnModel::CounterpartyMode, m_selection.id_Bsn, lists);
        m_frameSet = true;
    }
    fMov_WareUn1->SetRefreshEnabled(m_frameSet && !m_selection.ID.isNull() && m_selection.ID.toInt() > 0);
}

void TMovCA::showAdvanced() {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = m_selection.ID;
    p.id_business = m_selection.id_Bsn;
    ShowMovCA_Adv(0, p);
}

void ShowMovCA(int kind, const TParamBlnc& params) {
    DM->CheckRight(ravel::func::AccountsWarehouses, Value());
    std::unique_ptr<TMovCA> w(new TMovCA);
    w->SetParams(kind, params);
    w->show();
    w.release();
}

#include "moc_TMovCA.cpp"
