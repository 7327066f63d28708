/*
 * Lists reservations by business, period, warehouse, recipient and ware, and can show under them
 * the operations made against the current one. aXXXRExecute collects the filters and loads the
 * reservations into fRepRez; changes of its current row or data then lead to ShowReserveOpers,
 * which points the lower archive frame at that reservation. The lower frame is created when its
 * box is first shown, so code using FArc has to allow for null. Changing a filter reads nothing by
 * itself: it counts from the next load. The state of the box and of the type menu is restored at
 * the end of construction and saved in the destructor.
 */
#include "archive/TArc201.h"

#include "archive/frame/TfArc.h"
#include "archive/reports/RepRezTexts.h"
#include "archive/reports/TfRepRez.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/input/TBsnSelector.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/ArcDates.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Kind masks that pick hands to the common object chooser.
constexpr int WarehouseMask = 8;
constexpr int WareMask = 256;
// Counted back from today: opened on the 20th, the window starts with the 10th to the 20th.
constexpr int DefaultPeriodDays = 10;
// Operations against a reservation may come long after it: the box reads them whatever their day.
constexpr int AheadDays = 3650;
// Asks ShowReserveOpers to take the id from the current row. It differs from -1, which marks the
// box's parameter as matching no reservation, and from 0, which stands for no reservation.
constexpr int Current = -2;
const QString OperParent = QStringLiteral("@id_OperParent");

QString stateKey() {
    return RegKeyPath() + QStringLiteral("\\TArc201\\pmOperFilter");
}

QToolButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    return b;
}

QLineEdit* shown(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

} // namespace

// Builds the filters, the list and the hidden box, connects them, and restores the saved state
// last, when the controls it touches exist.
TArc201::TArc201(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TArc201"));
    setWindowTitle(RepRezTexts::CapArc201);
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(Value(func::ArchiveView));
    filters->addWidget(fBsnSelector1, 0, 0, 1, 4);
    dtFrom = new ravel::DateEdit(QDate::currentDate().addDays(-DefaultPeriodDays), this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new ravel::DateEdit(QDate::currentDate(), this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    // The period reads as one phrase at the dates' own width, not spread over the window's.
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(RepRezTexts::LblFrom, this));
    period->addWidget(dtFrom);
    period->addWidget(new QLabel(RepRezTexts::LblTo, this));
    period->addWidget(dtTo);
    period->addStretch(1);
    filters->addLayout(period, 1, 0, 1, 4);
    btnOperTypes = button("btnOperTypes", RepRezTexts::CapOperTypes, this);
    btnOperTypes->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnOperTypes);
    m_actions.miNoDept = menu->addAction(RepRezTexts::CapNoDept);
    m_actions.miNoDept->setObjectName(QStringLiteral("miNoDept"));
    m_actions.miDept = menu->addAction(RepRezTexts::CapDept);
    m_actions.miDept->setObjectName(QStringLiteral("miDept"));
    for (QAction* item : {m_actions.miNoDept, m_actions.miDept}) {
        item->setCheckable(true);
        // Both start checked, set before the connection so that miDeptClick does not run yet.
        item->setChecked(true);
        connectGuarded(item, &QAction::toggled, this, &TArc201::miDeptClick);
    }
    btnOperTypes->setMenu(menu);
    filters->addWidget(btnOperTypes, 2, 0);
    cbShowOper = new QCheckBox(RepRezTexts::CapShowOper, this);
    cbShowOper->setObjectName(QStringLiteral("cbShowOper"));
    filters->addWidget(cbShowOper, 2, 1, 1, 3);

    edWH = shown("edWH", this);
    BitBtn1 = button("BitBtn1", QStringLiteral("..."), this);
    BitBtn2 = button("BitBtn2", QStringLiteral("X"), this);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The order matters: chooseRecipient takes index 0 as the representative and other values as
    // the counterparty.
    cbType->addItems({RepRezTexts::KindRepr, RepRezTexts::KindCounterparty});
    edCA = shown("edCA", this);
    BitBtn4 = button("BitBtn4", QStringLiteral("..."), this);
    BitBtn3 = button("BitBtn3", QStringLiteral("X"), this);
    edGoods = shown("edGoods", this);
    BitBtn6 = button("BitBtn6", QStringLiteral("..."), this);
    BitBtn5 = button("BitBtn5", QStringLiteral("X"), this);
    const auto line = [&](int row, QWidget* label, QLineEdit* edit, QToolButton* choose, QToolButton* clear) {
        auto* h = new QHBoxLayout;
        h->addWidget(label);
        h->addWidget(edit, 1);
        h->addWidget(choose);
        h->addWidget(clear);
        filters->addLayout(h, row, 0, 1, 4);
    };
    line(3, new QLabel(RepRezTexts::LblWarehouse, this), edWH, BitBtn1, BitBtn2);
    line(4, cbType, edCA, BitBtn4, BitBtn3);
    line(5, new QLabel(RepRezTexts::LblWare, this), edGoods, BitBtn6, BitBtn5);
    layout->addLayout(filters);

    fRepRez = new TfRepRez(RepRezTexts::ColShipped, this);
    fRepRez->actions().aExit->setVisible(false);
    // The frame's own refresh comes back here, so it loads by this window's filters and returns to
    // the same row.
    fRepRez->onRefresh = [this] { RefreshKeepRow(); };
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(fRepRez);
    GroupBox1 = new QGroupBox(RepRezTexts::CapReserveOpers, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // An empty layout is installed now because cbShowOperClick later adds the archive frame
    // through GroupBox1->layout().
    new QVBoxLayout(GroupBox1);
    GroupBox1->setVisible(false);
    Splitter1->addWidget(GroupBox1);
    Splitter1->setStretchFactor(0, 1);
    layout->addWidget(Splitter1, 1);
    // The clicked signal reacts to the user and not to setChecked, which is why loadState calls
    // the handler itself.
    connectGuarded(cbShowOper, &QCheckBox::clicked, this, [this] { cbShowOperClick(); });
    // A move to another row and a reload of the rows both change the current reservation;
    // ShowReserveOpers skips the repeated read when the two signals name the same one.
    connectGuarded(&fRepRez->model().cdsGoodsRez, &ClientDataSet::currentChanged, this,
                   [this] { ShowReserveOpers(Current); });
    connectGuarded(&fRepRez->model().cdsGoodsRez, &ClientDataSet::dataReset, this,
                   [this] { ShowReserveOpers(Current); });

    connectGuarded(BitBtn1, &QToolButton::clicked, this, [this] { chooseWarehouse(); });
    connectGuarded(BitBtn4, &QToolButton::clicked, this, [this] { chooseRecipient(); });
    connectGuarded(BitBtn6, &QToolButton::clicked, this, [this] { chooseWare(); });
    // The clear buttons drop the id together with the shown name; the list itself stays until it
    // is loaded again.
    connectGuarded(BitBtn2, &QToolButton::clicked, this, [this] {
        FID_Warehouse = Value();
        edWH->clear();
    });
    connectGuarded(BitBtn3, &QToolButton::clicked, this, [this] {
        FID_ContrAgent = Value();
        FID_Repr = Value();
        edCA->clear();
    });
    connectGuarded(BitBtn5, &QToolButton::clicked, this, [this] {
        FID_Goods = Value();
        edGoods->clear();
    });
    singleWindow<TArc201>() = this;
    // The menu items are already connected here, so restoring an unchecked one also colours the
    // button.
    loadState();
}

// The child widgets still exist at this point, so their state can be read; an exception must not
// leave a destructor.
TArc201::~TArc201() {
    try {
        saveState();
    } catch (...) {
        // A store that cannot be written loses the settings, never the window's closing.
    }
    if (singleWindow<TArc201>() == this)
        singleWindow<TArc201>() = nullptr;
}

// Without a saved key the constructor's defaults stand, and a value missing from the key leaves
// its own control as it is.
void TArc201::loadState() {
    RegistryKey key;
    if (!key.openKey(stateKey(), false))
        return;
    if (key.valueExists(QStringLiteral("cbShowOperChecked"))) {
        cbShowOper->setChecked(key.readBool(QStringLiteral("cbShowOperChecked")));
        // Run before the height is restored, so the box is already shown and holds its frame when
        // the pane gets its size.
        cbShowOperClick();
    }
    if (key.valueExists(QStringLiteral("GroupBox1Height")))
        RestorePaneSize(Splitter1, 1, key.readInteger(QStringLiteral("GroupBox1Height")));
    for (QAction* item : {m_actions.miNoDept, m_actions.miDept})
        if (key.valueExists(item->objectName()))
            item->setChecked(key.readBool(item->objectName()));
}

void TArc201::saveState() {
    RegistryKey key(stateKey(), true);
    key.writeBool(QStringLiteral("cbShowOperChecked"), cbShowOper->isChecked());
    key.writeInteger(QStringLiteral("GroupBox1Height"), GroupBox1->height());
    for (QAction* item : {m_actions.miNoDept, m_actions.miDept})
        key.writeBool(item->objectName(), item->isChecked());
}

// Creates the archive frame on the first showing and keeps it afterwards; unticking merely hides
// the box.
void TArc201::cbShowOperClick() {
    const bool shown = cbShowOper->isChecked();
    if (shown && !FArc) {
        FArc = new TfArc(GroupBox1);
        FArc->setObjectName(QStringLiteral("FArc"));
        GroupBox1->layout()->addWidget(FArc);
        FArc->setToolBarVisible(false);
        // The user gets no dates here, since the period is fixed below to reach from the earliest
        // archive date to 3650 days past today.
        FArc->setDatePanelVisible(false);
        FArc->LoadGridLayout();
        FArc->actions().miWH->setChecked(true);
        const QDate today = QDate::currentDate();
        FArc->setDates(ArcDates::earliest(), today.addDays(AheadDays));
        // No reservation has this id, so the first comparison in ShowReserveOpers cannot match and
        // the rows are read.
        FArc->model().cdsArc.setParam(OperParent, Value(-1));
    }
    GroupBox1->setVisible(shown);
    // After hiding this returns at once, as the box is unticked.
    ShowReserveOpers(Current);
}

// Does nothing until the box is shown and a business is chosen. With reservation 512 current,
// Current becomes 512; with no current one it becomes 0.
void TArc201::ShowReserveOpers(qint64 id) {
    const Value business = fBsnSelector1->GetID_Bsn();
    if (!FArc || !cbShowOper->isChecked() || business.isNull())
        return;
    if (id == Current) {
        const qint64 row = fRepRez->model().currentOper();
        id = row > 0 ? row : 0;
    }
    // The frame's filter too: no reservation (0) lists nothing.
    FArc->model().FParentOper = Value(id);
    ClientDataSet& ds = FArc->model().cdsArc;
    // The operations of this reservation are already on screen, so they are not read again.
    if (ds.active() && ds.param(OperParent) == Value(id))
        return;
    // The business is passed on when it differs or was not set yet, and has to be in place before
    // the refresh.
    if (FArc->model().FBusiness != business || !FArc->model().businessSet())
        FArc->SetBusiness(business);
    FArc->Refresh(-1, false);
}

TArc201* TArc201::instance() {
    return singleWindow<TArc201>();
}

void TArc201::SetBusiness(const Value& business) {
    fBsnSelector1->SetID_Bsn(business);
}

// Reads the filters afresh from the controls and the chosen ids; an id left Null goes into the
// request as Null.
void TArc201::aXXXRExecute() {
    TParamz201 p;
    InitParamz201(p);
    p.id_business = fBsnSelector1->GetID_Bsn();
    p.DateFrom = Value(DateTime::fromQDate(dtFrom->date()));
    // Moved to the end of the day, so reservations made during the last day are included.
    p.DateTo = Value(DateTime::fromQDate(dtTo->date()).dayEnd());
    p.id_ContrAgent = FID_ContrAgent;
    p.id_Goods = FID_Goods;
    p.id_Repr = FID_Repr;
    p.id_Warehouse = FID_Warehouse;
    // The two menu marks are folded into a single condition by the model.
    p.HasDept = RepRezModel::hasDept(m_actions.miNoDept->isChecked(), m_actions.miDept->isChecked());
    // The box reads its operations again for whatever reservation is current after the load.
    if (FArc)
        FArc->model().cdsArc.setParam(OperParent, Value(-1));
    fRepRez->LoadReserves(p);
}

// The id is taken before the load, which replaces the rows, and searched for after it. With no
// current reservation there is nothing to return to.
void TArc201::RefreshKeepRow() {
    const qint64 id = fRepRez->model().currentOper();
    aXXXRExecute();
    if (id > 0)
        fRepRez->model().cdsGoodsRez.locate(QStringLiteral("id_Oper"), Value(id));
}

// The red caption warns that the menu is holding something back: it shows as soon as one of the
// two items is unchecked.
void TArc201::miDeptClick() {
    const bool all = m_actions.miNoDept->isChecked() && m_actions.miDept->isChecked();
    btnOperTypes->setStyleSheet(all ? QString() : QStringLiteral("color: red;"));
}

// Takes the present id in and gives the chosen one back. On false, whether the chooser is not set
// or was cancelled, id keeps its value.
bool TArc201::pick(int kindMask, Value& id, QString& name) {
    Opener<Openers::Picker>& picker = Openers::get().picker(MainPicker::SelectUnivObject);
    if (!picker.isSet())
        return false;
    // The chooser works with int ids, so Null goes in as -1.
    int chosen = id.isNull() ? -1 : static_cast<int>(id.toInt());
    if (!picker(this, kindMask, fBsnSelector1->GetID_Bsn(), chosen, name))
        return false;
    id = Value(chosen);
    return true;
}

// Works on a copy, so a cancelled choice leaves both the filter and its text alone.
void TArc201::chooseWarehouse() {
    Value id = FID_Warehouse;
    QString name;
    if (pick(WarehouseMask, id, name)) {
        FID_Warehouse = id;
        edWH->setText(name);
    }
}

void TArc201::chooseWare() {
    Value id = FID_Goods;
    QString name;
    if (pick(WareMask, id, name)) {
        FID_Goods = id;
        edGoods->setText(name);
    }
}

void TArc201::chooseRecipient() {
    // The model decides by the combo's index which kind to offer and which of the two ids is the
    // present one.
    const RepRezModel::RecipientPick what =
        RepRezModel::recipientPick(cbType->currentIndex(), FID_Repr, FID_ContrAgent);
    Value id = what.current;
    QString name;
    if (!pick(what.kindMask, id, name))
        return;
    // Both are cleared before one is set, so a representative and a counterparty do not filter
    // together, even when the type was switched between two choices.
    FID_ContrAgent = Value();
    FID_Repr = Value();
    (cbType->currentIndex() == 0 ? FID_Repr : FID_ContrAgent) = id;
    edCA->setText(name);
}

// An open window is brought forward as it is, with its filters and rows; the business is asked for
// when a new one has to be made.
void ShowArc201() {
    if (bringSingleChildToFront<TArc201>())
        return;
    Value bsn;
    QString name;
    if (!SelectBusiness(bsn, name, Value(func::ArchiveView), nullptr, false, true))
        return;
    try {
        showSingleChild<TArc201>([&bsn](TArc201& w) {
            // Must precede the load, which takes the business from the chooser.
            w.SetBusiness(bsn);
            w.RefreshKeepRow();
            w.setAttribute(Qt::WA_DeleteOnClose);
        });
    } catch (...) {
        // A first load that fails leaves no window; the error is told as every other.
        ravel::GuardedApplication::reportCurrentException();
    }
}

#include "moc_TArc201.cpp"
