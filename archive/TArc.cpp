/*
 * Shows the operations archive in a window where the user narrows it to one business and one
 * object. The choice lives in FSelObj and the business chooser; ApplyParams turns both, with the
 * frame's dates, into FArcParams and hands that record to the archive frame. SetParams fills the
 * same state from a caller's record, and the handlers of the controls change it step by step. The
 * window registers itself as the single one of its kind, and on closing it stores its business and
 * period for keptChoice to read back.
 */
#include "archive/TArc.h"

#include "archive/frame/TfArc.h"
#include "archive/model/ArcTexts.h"
#include "core/Openers.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TSelectedObj.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// The object types of the combo with their chooser kinds.
const QPair<const char*, int> Types[] = {
    {"Все...", objkind::None},
    {"Счет", objkind::Account},
    {"Склад", objkind::Warehouse},
    {"Производство", objkind::Manufacture},
    {"Группа контрагентов", objkind::CounterpartyGroup},
    {"Контрагент", objkind::Counterparty},
    {"Представитель", objkind::Representative},
};

// The chooser's kind bit of an object type, as SelectUnivObject takes it; a group has a chooser of its own.
int kindMask(int kind) {
    // BitBtn1Click leaves early for no type and handles groups apart, so the zero is not used
    // there.
    return kind == objkind::None || kind == objkind::CounterpartyGroup ? 0 : objkind::bit(quint8(kind));
}

// The business and the period the window showed last, under the window's class name.
QString keptKey() {
    return RegKeyPath() + QStringLiteral("\\TArc");
}
const QString KeptBusiness = QStringLiteral("id_Bsn");
const QString KeptFrom = QStringLiteral("DateFrom");
const QString KeptTo = QStringLiteral("DateTo");

} // namespace

TArc* TArc::instance() {
    return singleWindow<TArc>().data();
}

TArc::TArc(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Arc"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(CapArc);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetShowDetach(false);
    fBsnSelector1->SetUID(Value(7));
    top->addWidget(fBsnSelector1);
    auto* label = new QLabel(QStringLiteral("Объект"), this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    top->addWidget(label);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The kind is stored as the item's data, so other methods find an entry by kind and do not
    // depend on its position.
    for (const auto& [caption, kind] : Types)
        cbType->addItem(QString::fromUtf8(caption), kind);
    // No type is shown until the user or SetParams picks one.
    cbType->setCurrentIndex(-1);
    top->addWidget(cbType);
    edObjName = new QLineEdit(this);
    edObjName->setObjectName(QStringLiteral("edObjName"));
    edObjName->setReadOnly(true);
    top->addWidget(edObjName, 1);
    BitBtn1 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFont(bold);
    BitBtn1->setMaximumWidth(30);
    top->addWidget(BitBtn1);
    layout->addLayout(top);
    fArc1 = new TfArc(this);
    fArc1->setObjectName(QStringLiteral("fArc1"));
    fArc1->setStatusBarVisible(false);
    layout->addWidget(fArc1, 1);
    InitParamBlnc(FArcParams);
    singleWindow<TArc>() = this;

    // Connected after the controls are filled, so the setup above runs none of these handlers.
    connectGuarded(cbType, &QComboBox::currentIndexChanged, this, [this] { cbTypeChange(); });
    connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, [this] { businessChanged(); });
    if (DM) {
        // Both callbacks look the window up at the time of the call instead of capturing this, so
        // they can stay in DM after the window is gone and then answer nullptr and -1.
        DM->CurrentArcHandle = [] {
            return singleWindow<TArc>() ? static_cast<QWidget*>(singleWindow<TArc>()->fArc1) : nullptr;
        };
        DM->CurrentArcBusiness = [] {
            return singleWindow<TArc>() && !singleWindow<TArc>()->fArc1->model().FBusiness.isNull()
                       ? static_cast<int>(singleWindow<TArc>()->fArc1->model().FBusiness.toInt())
                       : -1;
        };
    }
}

// The chooser and the frame are child widgets, deleted later by the base destructor, so their
// values can still be read here.
TArc::~TArc() {
    if (singleWindow<TArc>() == this || singleWindow<TArc>().isNull())
        singleWindow<TArc>() = nullptr;
    try {
        const Value bsn = fBsnSelector1->GetID_Bsn();
        // Without a business nothing is written, and what an earlier window kept stays.
        if (!bsn.isNull()) {
            const QString key = keptKey();
            WriteRegVariant(bsn, key, KeptBusiness);
            WriteRegVariant(Value(fArc1->model().dtFrom.toString(Qt::ISODate)), key, KeptFrom);
            WriteRegVariant(Value(fArc1->model().dtTo.toString(Qt::ISODate)), key, KeptTo);
        }
    } catch (...) {
        // A store that cannot be written forgets the choice, never the window's closing.
    }
}

// Business and period stand apart: with a kept start of 10 March and an end of 1 March the dates
// come back invalid, but the business is still returned.
TArc::KeptChoice TArc::keptChoice() {
    KeptChoice kept;
    const QString key = keptKey();
    ReadRegVariant(kept.business, key, KeptBusiness);
    Value from;
    Value to;
    ReadRegVariant(from, key, KeptFrom);
    ReadRegVariant(to, key, KeptTo);
    kept.from = QDate::fromString(from.toString(), Qt::ISODate);
    kept.to = QDate::fromString(to.toString(), Qt::ISODate);
    // A period that no longer reads as one is no period.
    if (!kept.from.isValid() || !kept.to.isValid() || kept.from > kept.to)
        kept.from = kept.to = QDate();
    return kept;
}

// Dates and objects that are Null in the record leave the window's present ones in place.
void TArc::SetParams(const TParamBlnc& params) {
    // With signals on, businessChanged would run here, forget the object and close the rows.
    fBsnSelector1->blockSignals(true);
    fBsnSelector1->SetID_Bsn(params.id_business);
    fBsnSelector1->blockSignals(false);
    // The record's object, when it names one, becomes the window's choice.
    const std::pair<int, const Value*> objects[] = {{2, &params.id_Acc},        {3, &params.id_Warehouse},
                                                    {4, &params.id_Manufact},   {6, &params.id_CAGroup},
                                                    {5, &params.id_ContrAgent}, {7, &params.id_Repr}};
    // The first id that is not Null wins, in the order of the list. With no account and warehouse
    // 12 the choice becomes kind 3, id 12, and the remaining ids are not looked at. The name stays
    // empty, as the record carries none.
    for (const auto& [kind, id] : objects) {
        if (id->isNull())
            continue;
        FSelObj = {kind, *id, QString()};
        cbType->blockSignals(true);
        cbType->setCurrentIndex(cbType->findData(kind));
        cbType->blockSignals(false);
        break;
    }
    if (!params.DateFrom.isNull())
        fArc1->model().dtFrom = params.DateFrom.toDateTime().date();
    if (!params.DateTo.isNull())
        fArc1->model().dtTo = params.DateTo.toDateTime().date();
    // Comes after the dates are set, because ApplyParams reads the period back from the frame's
    // model.
    ApplyParams();
    fArc1->actions().aBuffAdd->setVisible(true);
}

// The parameters must reach the frame before the refresh that reads by them.
void TArc::Open(const TParamBlnc& params) {
    SetParams(params);
    fArc1->Refresh(-1, false);
    fArc1->FSettingsLoadButton = false;
}

void TArc::Reopen(qint64 id_Oper, bool is_Mirr) {
    fArc1->Reopen(id_Oper, is_Mirr);
}

// Builds the record anew on each call, so the id of an object chosen earlier cannot linger next to
// the present one.
void TArc::ApplyParams() {
    InitParamBlnc(FArcParams);
    FArcParams.id_business = fBsnSelector1->GetID_Bsn();
    // Indexed by objkind, Account to Representative.
    Value* members[] = {nullptr,
                        nullptr,
                        &FArcParams.id_Acc,
                        &FArcParams.id_Warehouse,
                        &FArcParams.id_Manufact,
                        &FArcParams.id_ContrAgent,
                        &FArcParams.id_CAGroup,
                        &FArcParams.id_Repr};
    // The range check keeps the two null slots at the start, and kinds past the end, from being
    // used. Kind 6 writes to id_CAGroup, kind 5 to id_ContrAgent.
    if (FSelObj.ObjType >= objkind::Account && FSelObj.ObjType <= objkind::Representative)
        *members[FSelObj.ObjType] = FSelObj.ID;
    FArcParams.DateFrom = Value(DateTime::fromQDate(fArc1->model().dtFrom));
    FArcParams.DateTo = Value(DateTime::fromQDate(fArc1->model().dtTo));
    fArc1->SetParams(FArcParams);
}

void TArc::cbTypeChange() {
    // Choosing the same type again keeps the object already picked.
    if (cbType->currentData().toInt() == FSelObj.ObjType)
        return;
    // An object of the former type no longer fits, so the frame gets the business and period alone
    // until a new one is chosen.
    FSelObj = {};
    edObjName->clear();
    ApplyParams();
}

void TArc::BitBtn1Click() {
    // An empty combo counts as kind 0, for which there is nothing to choose from.
    const int kind = cbType->currentIndex() < 0 ? 0 : cbType->currentData().toInt();
    if (kind == 0)
        return;
    const Value bsn = fBsnSelector1->GetID_Bsn();
    bool chosen = false;
    // Groups come from their own chooser, which returns a Value; the general one works with an int
    // id and a kind mask.
    if (kind == objkind::CounterpartyGroup) {
        auto& pick = Openers::get().SelectCAGroup;
        Value group;
        QString name;
        if (pick && pick(bsn, group, name, false, false, false)) {
            FSelObj = {objkind::CounterpartyGroup, group, name};
            chosen = true;
        }
    } else {
        auto& pick = Openers::get().picker(MainPicker::SelectUnivObject);
        int id = -1;
        QString name;
        if (pick && pick(this, kindMask(kind), bsn, id, name)) {
            FSelObj = {kind, Value(qint64(id)), name};
            chosen = true;
        }
    }
    // A cancelled chooser, or one that was not set, leaves the earlier object and its name in
    // force.
    if (!chosen)
        return;
    edObjName->setText(FSelObj.Name);
    ApplyParams();
}

// The object was picked within the former business, so it is dropped before the frame moves to the
// new one.
void TArc::businessChanged() {
    // Otherwise cbTypeChange could call ApplyParams before the frame has been given its new
    // business.
    cbType->blockSignals(true);
    cbType->setCurrentIndex(-1);
    cbType->blockSignals(false);
    FSelObj = {};
    edObjName->clear();
    // Closed ahead of the switch, so if that fails no rows of the former business remain under the
    // new one.
    fArc1->model().dataSet()->close();
    try {
        fArc1->SetBusiness(fBsnSelector1->GetID_Bsn());
        ApplyParams();
    } catch (...) {
        // The rows stay closed until "Обновить"; the choice itself stands.
    }
}

#include "moc_TArc.cpp"
