#include "operations/ware/TfOperWare_FFF.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "core/GridLayout.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "operations/EditorParts.h"
#include "operations/OperSelectors.h"
#include "operations/model/OperTexts.h"
#include "operations/model/WareTexts.h"
#include "operations/ware/CommentEdit.h"
#include "operations/ware/WareLineColumns.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/ActionColumn.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ravel;

TfOperWare_FFF::TfOperWare_FFF(QWidget* parent) : QWidget(parent), model(*DM) {
    setObjectName(QStringLiteral("fOperWare1"));
    pickObject = [](QWidget* owner, TSelectedObj& sel, quint16 mask, int bsn, int func, int warehouse) {
        if (func != 0)
            return SelectUnivObjectEx(owner, Value(func), sel, Value(0), mask, true);
        return SelectUnivObject(owner, bsn, sel, Value(false), mask, true, warehouse);
    };
    // The grid never appends a line by itself: the model's routines lift the guard while they append.
    model.cdsOperWare.beforeInsert = [this](ClientDataSet&) {
        if (model.insertGuard)
            throw SilentAbort();
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    PageControl1->addTab(new QWidget, OperTexts::TabSource);
    auto* data = new QWidget;
    PageControl1->addTab(data, OperTexts::TabData);
    auto* info = new QWidget;
    PageControl1->addTab(info, OperTexts::TabComment);
    auto* dl = new QVBoxLayout(data);

    P1 = new QWidget(data);
    auto* form = new QFormLayout(P1);
    // The panels of the page sit in its margins, not in margins of their own.
    form->setContentsMargins(0, 0, 0, 0);
    lblSrc = new QLabel(OperTexts::LblWarehouse, P1);
    edSrcName = readOnlyEdit(P1);
    BitBtn4 = new QPushButton(QStringLiteral("..."), P1);
    BitBtn4->setFixedWidth(28);
    auto* row = new QHBoxLayout;
    row->addWidget(edSrcName, 1);
    row->addWidget(BitBtn4);
    form->addRow(lblSrc, row);
    edBusinessName = readOnlyEdit(P1);
    form->addRow(OperTexts::LblBusiness, edBusinessName);
    cbOperTypeIn = new QComboBox(P1);
    cbOperTypeIn->addItems({OperTexts::TypeIn, OperTexts::TypeOut});
    form->addRow(OperTexts::LblOperType, cbOperTypeIn);
    edCAName = readOnlyEdit(P1);
    form->addRow(OperTexts::LblCA, edCAName);
    edCorrect = readOnlyEdit(P1);
    form->addRow(OperTexts::LblCorrective, edCorrect);
    dl->addWidget(P1);

    auto* box = new QGroupBox(OperTexts::GrpWares, data);
    auto* gl = new QHBoxLayout(box);
    DBGridEh1 = new DataGrid(box);
    DBGridEh1->setMultiSelect(true);
    DBGridEh1->setDataSet(&model.cdsOperWare);
    gl->addWidget(DBGridEh1, 1);
    tbWare = new ActionColumn(box);
    aAddWare = tbWare->addAction(OperTexts::ActAddWare, this, [this] { SelectWare(false); });
    aDelWare = tbWare->addAction(OperTexts::ActDelWare, this, &TfOperWare_FFF::aDelWareExecute);
    tbWare->addSeparator();
    aSumm = tbWare->addAction(OperTexts::ActSumm, this, &TfOperWare_FFF::EnterWareSum);
    aClearWare = tbWare->addAction(OperTexts::CapClear, this, &TfOperWare_FFF::aClearWareExecute);
    // It exists for the twin frame's sake and does nothing here.
    aCalcSys = new QAction(WareTexts::ActCalcSys, this);
    aCalcSys->setEnabled(false);
    gl->addWidget(tbWare);
    dl->addWidget(box, 1);
    auto* comment = new QGroupBox(OperTexts::GrpComment, data);
    auto* cl = new QVBoxLayout(comment);
    mmComment = new CommentEdit(comment);
    cl->addWidget(mmComment);
    dl->addWidget(comment);
    P4 = new QWidget(data);
    auto* pl = new QHBoxLayout(P4);
    pl->setContentsMargins(0, 0, 0, 0);
    fCurSelector1 = new TfCurSelector(P4);
    pl->addWidget(fCurSelector1);
    dl->addWidget(P4);
    new QFormLayout(info);

    connect(BitBtn4, &QPushButton::clicked, this, &TfOperWare_FFF::BitBtn4Click);
    connect(fCurSelector1, &TfCurSelector::currencyChanged, this, [this] {
        if (m_syncing)
            return;
        model.operCur = fCurSelector1->GetCurID();
        model.operCurName = fCurSelector1->GetCurName().toString();
    });
    connect(mmComment, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            model.setHeader("OpComment", Value(mmComment->toPlainText()));
    });
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this] {
        const int c = DBGridEh1->currentColumn();
        const QString col = c >= 0 ? DBGridEh1->column(c).fieldName : QString();
        if (col == u"WareName")
            SelectWare(true);
        else if (col == u"MeasureName")
            ChangeMeasure();
    });
    for (auto sig : {&ClientDataSet::dataReset, &ClientDataSet::stateChanged})
        connect(&model.cdsOperWare, sig, this, [this] { refresh(); });
    connect(&model.cdsOperWare, &ClientDataSet::rowRemoved, this, [this] { refresh(); });
    if (parent)
        LoadEhGridLayout(DBGridEh1, layoutKey());
}

TfOperWare_FFF::~TfOperWare_FFF() {
    if (parentWidget())
        try {
            SaveEhGridLayout(DBGridEh1, layoutKey());
        } catch (...) {
        }
}

QString TfOperWare_FFF::layoutKey() const {
    return RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(parentWidget()->metaObject()->className()) +
           QStringLiteral("\\TfOperWare_FFF");
}

void TfOperWare_FFF::LoadOper(const TOperParamz& params) {
    model.LoadOper(params);
    const WareLineColumn cols[] = {{"Numb", WareTexts::ColNumb, true, false},
                                   {"WareName", OperTexts::LblWare, true, false},
                                   {"AmountOper", OperTexts::LblAmount, false, true},
                                   {"MeasureName", WareTexts::ColMeasure, true, false},
                                   {"PriceOper", WareTexts::ColPrice, false, false},
                                   {"SummOper2", OperTexts::LblSumm, true, true}};
    QVector<DataGridColumn> columns;
    for (const WareLineColumn& c : cols)
        columns.append(gridColumn(c));
    for (const char* n : {"AmountOper", "PriceOper", "SummSys", "PriceInv"})
        if (Field* f = model.cdsOperWare.findField(QString::fromLatin1(n)))
            f->setDisplayFormat(QStringLiteral("0.##"));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFooterRowCount(1);
    P1->setEnabled(!model.readOnly());
    P4->setEnabled(!model.readOnly());
    DBGridEh1->setReadOnly(model.readOnly());
    cbOperTypeIn->setEnabled(false);
    if (!model.header("id_business").isNull()) {
        fCurSelector1->SetBusiness(static_cast<int>(model.header("id_business").toInt()), true, false);
        fCurSelector1->SetCurID(model.operCur);
    }
    PageControl1->setCurrentIndex(1);
    if (model.GetOperID() != -1 && model.header("ReprID_Main").isNull())
        lblSrc->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    refresh();
}

void TfOperWare_FFF::refresh() {
    m_syncing = true;
    cbOperTypeIn->setCurrentIndex(model.typeIndex);
    edSrcName->setText(model.header("SrcName").toString());
    edBusinessName->setText(model.header("BusinessName").toString());
    edCAName->setText(model.header("ContrAgentName").toString());
    edCorrect->setText(model.header("Correct").toBool() ? OperTexts::Yes : OperTexts::No);
    if (mmComment->toPlainText() != model.header("OpComment").toString())
        mmComment->setPlainText(model.header("OpComment").toString());
    const bool lines = !model.cdsOperWare.isEmpty();
    // Read only: the tool bar cannot change the lines either.
    aAddWare->setEnabled(model.canChangeLines());
    aDelWare->setEnabled(lines && model.canChangeLines());
    aSumm->setEnabled(lines && model.canChangeLines());
    aClearWare->setEnabled(lines && model.canChangeLines());
    m_syncing = false;
}

void TfOperWare_FFF::showCheck(const ModelCheck& c) {
    DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::None, this);
    if (c.field == u"cbOperTypeIn")
        cbOperTypeIn->setFocus();
    else if (c.field == u"SrcName")
        BitBtn4->setFocus();
    else if (c.field == u"operCur")
        fCurSelector1->setFocus();
    else
        DBGridEh1->setFocus();
}

void TfOperWare_FFF::focusWarehouse() {
    BitBtn4->setFocus();
}

bool TfOperWare_FFF::SaveWithConfirm() {
    model.operCur = fCurSelector1->GetCurID();
    model.operCurName = fCurSelector1->GetCurName().toString();
    const ModelCheck c = model.CheckData();
    if (!c.passed()) {
        showCheck(c);
        return false;
    }
    if (window() != this && !window()->isVisible())
        return true;
    if (model.GetOperID() == -1)
        return true;
    const QStringList list = model.changeList();
    if (list.isEmpty())
        return true;
    QString text = WareTexts::TxtChanged;
    for (const QString& line : list)
        text += line + QStringLiteral("\r\n");
    return DialogService::show(MessageKind::Confirmation, OperTexts::CapConfirm, text,
                               MessageButton::Yes | MessageButton::No, MessageButton::None,
                               this) == MessageButton::Yes;
}

void TfOperWare_FFF::BitBtn4Click() {
    if (model.typeIndex < 0) {
        DialogService::show(MessageKind::Error, OperTexts::CapNoType, OperTexts::TxtNoType, MessageButton::Ok,
                            MessageButton::None, this);
        cbOperTypeIn->setFocus();
        return;
    }
    TSelectedObj sel;
    sel.ID = model.header("id_Warehouse");
    sel.ObjType = 3;
    if (!pickObject(this, sel, 8, -1, 1, -1))
        return;
    model.setWarehouse(sel);
    fCurSelector1->SetBusiness(static_cast<int>(model.header("id_business").toInt()), true, false);
    refresh();
}

void TfOperWare_FFF::SelectWare(bool replace) {
    if (model.typeIndex < 0 || model.header("SrcName").toString().trimmed().isEmpty()) {
        const bool type = model.typeIndex < 0;
        DialogService::show(MessageKind::Error, type ? OperTexts::CapNoType : WareTexts::CapNoOther,
                            type ? OperTexts::TxtNoType : WareTexts::TxtNoOther, MessageButton::Ok,
                            MessageButton::None, this);
        return;
    }
    TSelectedObj sel;
    if (replace && !model.cdsOperWare.isEmpty()) {
        sel.ID = model.cdsOperWare.fieldByName(QStringLiteral("id_Goods"))->value();
        sel.ObjType = 8;
    }
    const Value wh = model.typeIndex == 1 ? model.header("id_Warehouse") : model.header("id_Warehouse_Ext");
    if (!pickObject(this, sel, 256, static_cast<int>(model.header("id_business").toInt()), 0,
                    wh.isNull() ? -1 : static_cast<int>(wh.toInt())))
        return;
    if (!model.putWare(sel.ID, sel.Name, replace)) {
        DialogService::show(MessageKind::Warning, OperTexts::CapWareChosen, OperTexts::TxtWareAgainFFF,
                            MessageButton::Ok, MessageButton::None, this);
        DBGridEh1->setCurrentColumn(DBGridEh1->columnOfField(QStringLiteral("WareName")));
        return;
    }
    DBGridEh1->setCurrentColumn(DBGridEh1->columnOfField(QStringLiteral("WareName")));
    refresh();
}

void TfOperWare_FFF::ChangeMeasure() {
    ClientDataSet& ds = model.cdsOperWare;
    if (ds.isEmpty() || !model.canChangeLines())
        return;
    Value id = ds.fieldByName(QStringLiteral("id_Measure"))->value();
    QString name;
    double koef = 1;
    if (!SelectOperMeasure(this, ds.fieldByName(QStringLiteral("id_Goods"))->value(), id, name, koef))
        return;
    if (model.setMeasure(id, name, koef) &&
        DialogService::show(MessageKind::Confirmation, WareTexts::CapMeasureAsk,
                            WareTexts::TxtMeasureAsk1 + quoted(WareTexts::TxtMeasureAsk2) + QLatin1Char('?'),
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) == MessageButton::Yes)
        model.applyMeasureRatio();
}

void TfOperWare_FFF::EnterWareSum() {
    ClientDataSet& ds = model.cdsOperWare;
    if (ds.isEmpty() || ds.fieldByName(QStringLiteral("AmountOper"))->value().toDouble() == 0)
        return;
    QString text = ds.fieldByName(QStringLiteral("SummOper2"))->value().toString();
    if (!InputBoxEx(WareTexts::CapWareSum +
                        quoted(ds.fieldByName(QStringLiteral("WareName"))->value().toString()),
                    OperTexts::LblSumm, text, QString(), true, this))
        return;
    double sum = 0;
    if (NumberParser().readDouble(text, &sum) == NumberParser::Status::Number)
        model.setWareSum(sum);
}

void TfOperWare_FFF::aDelWareExecute() {
    ClientDataSet& ds = model.cdsOperWare;
    if (!model.canDelete())
        return;
    const QString text = WareTexts::TxtAskDelete +
                         quoted(ds.fieldByName(QStringLiteral("WareName"))->value().toString()) +
                         QLatin1Char('?');
    if (DialogService::show(MessageKind::Confirmation, OperTexts::CapAskDelete, text,
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) == MessageButton::Yes)
        model.deleteCurrent();
}

void TfOperWare_FFF::aClearWareExecute() {
    if (DialogService::show(MessageKind::Warning, WareTexts::CapAskClear, WareTexts::TxtAskClear,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) == MessageButton::Yes)
        model.clear();
}
