#include "archive/TArc201.h"

#include "archive/RepRezTexts.h"
#include "archive/TfRepRez.h"
#include "core/Openers.h"
#include "core/TBsnSelector.h"
#include "core/TMainForm.h"
#include "core/TfBsnSelector.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;
namespace T = RepRezTexts;

namespace {

constexpr int ArchiveRight = 7;
constexpr int WarehouseMask = 8;
constexpr int WareMask = 256;
constexpr int PeriodDays = 10;

QPointer<TArc201>& single() {
    static QPointer<TArc201> window;
    return window;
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

void guarded(QWidget* owner, const std::function<void()>& body) {
    try {
        body();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        DialogService::showException(QString::fromUtf8(e.what()), owner);
    }
}

} // namespace

TArc201::TArc201(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TArc201"));
    setWindowTitle(T::CapArc201);
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->SetUID(Value(ArchiveRight));
    filters->addWidget(fBsnSelector1, 0, 0, 1, 4);
    dtFrom = new QDateEdit(QDate::currentDate().addDays(-PeriodDays), this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(QDate::currentDate(), this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    filters->addWidget(new QLabel(T::LblFrom, this), 1, 0);
    filters->addWidget(dtFrom, 1, 1);
    filters->addWidget(new QLabel(T::LblTo, this), 1, 2);
    filters->addWidget(dtTo, 1, 3);
    btnOperTypes = button("btnOperTypes", T::CapOperTypes, this);
    btnOperTypes->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnOperTypes);
    miNoDept = menu->addAction(T::CapNoDept);
    miNoDept->setObjectName(QStringLiteral("miNoDept"));
    miDept = menu->addAction(T::CapDept);
    miDept->setObjectName(QStringLiteral("miDept"));
    for (QAction* item : {miNoDept, miDept}) {
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::toggled, this, &TArc201::miDeptClick);
    }
    btnOperTypes->setMenu(menu);
    filters->addWidget(btnOperTypes, 2, 0);

    edWH = shown("edWH", this);
    BitBtn1 = button("BitBtn1", QStringLiteral("..."), this);
    BitBtn2 = button("BitBtn2", QStringLiteral("X"), this);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->addItems({T::KindRepr, T::KindCounterparty});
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
    line(3, new QLabel(T::LblWarehouse, this), edWH, BitBtn1, BitBtn2);
    line(4, cbType, edCA, BitBtn4, BitBtn3);
    line(5, new QLabel(T::LblWare, this), edGoods, BitBtn6, BitBtn5);
    layout->addLayout(filters);

    fRepRez = new TfRepRez(T::ColShipped, this);
    fRepRez->action(QStringLiteral("aExit"))->setVisible(false);
    fRepRez->onRefresh = [this] { RefreshKeepRow(); };
    layout->addWidget(fRepRez, 1);

    connect(BitBtn1, &QToolButton::clicked, this, [this] { guarded(this, [this] { chooseWarehouse(); }); });
    connect(BitBtn4, &QToolButton::clicked, this, [this] { guarded(this, [this] { chooseRecipient(); }); });
    connect(BitBtn6, &QToolButton::clicked, this, [this] { guarded(this, [this] { chooseWare(); }); });
    connect(BitBtn2, &QToolButton::clicked, this, [this] {
        FID_Warehouse = Value();
        edWH->clear();
    });
    connect(BitBtn3, &QToolButton::clicked, this, [this] {
        FID_ContrAgent = Value();
        FID_Repr = Value();
        edCA->clear();
    });
    connect(BitBtn5, &QToolButton::clicked, this, [this] {
        FID_Goods = Value();
        edGoods->clear();
    });
    single() = this;
}

TArc201::~TArc201() {
    if (single() == this)
        single() = nullptr;
}

TArc201* TArc201::instance() {
    return single();
}

void TArc201::aXXXRExecute() {
    TParamz201 p;
    InitParamz201(p);
    p.id_business = fBsnSelector1->GetID_Bsn();
    p.DateFrom = Value(DateTime::fromQDate(dtFrom->date()));
    p.DateTo = Value(DateTime::fromQDate(dtTo->date()).dayEnd());
    p.id_ContrAgent = FID_ContrAgent;
    p.id_Goods = FID_Goods;
    p.id_Repr = FID_Repr;
    p.id_Warehouse = FID_Warehouse;
    p.HasDept = RepRezModel::hasDept(miNoDept->isChecked(), miDept->isChecked());
    fRepRez->LoadReserves(p);
}

void TArc201::RefreshKeepRow() {
    const qint64 id = fRepRez->model.currentOper();
    aXXXRExecute();
    if (id > 0)
        fRepRez->model.cdsGoodsRez.locate(QStringLiteral("id_Oper"), Value(id));
}

void TArc201::miDeptClick() {
    const bool all = miNoDept->isChecked() && miDept->isChecked();
    btnOperTypes->setStyleSheet(all ? QString() : QStringLiteral("color: red;"));
}

bool TArc201::pick(int kindMask, Value& id, QString& name) {
    Opener<Openers::Picker>& picker = Openers::get().picker(MainPicker::SelectUnivObject);
    if (!picker.isSet())
        return false;
    int chosen = id.isNull() ? -1 : static_cast<int>(id.toInt());
    if (!picker(this, kindMask, fBsnSelector1->GetID_Bsn(), chosen, name))
        return false;
    id = Value(chosen);
    return true;
}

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
    const RepRezModel::RecipientPick what =
        RepRezModel::recipientPick(cbType->currentIndex(), FID_Repr, FID_ContrAgent);
    Value id = what.current;
    QString name;
    if (!pick(what.kindMask, id, name))
        return;
    FID_ContrAgent = Value();
    FID_Repr = Value();
    (cbType->currentIndex() == 0 ? FID_Repr : FID_ContrAgent) = id;
    edCA->setText(name);
}

void ShowArc201() {
    if (TArc201* window = TArc201::instance()) {
        QWidget* frame = window->parentWidget() ? window->parentWidget() : window;
        frame->showMaximized();
        frame->raise();
        return;
    }
    Value bsn;
    QString name;
    if (!SelectBusiness(bsn, name, Value(ArchiveRight), nullptr, false, true))
        return;
    auto* window = new TArc201;
    window->fBsnSelector1->SetID_Bsn(bsn);
    try {
        window->RefreshKeepRow();
    } catch (const std::exception&) {
        // A first load that fails leaves no window and says nothing.
        delete window;
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiArea* area = MainWindowHandle ? MainWindowHandle->mdiArea() : nullptr;
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
    } else {
        window->showMaximized();
    }
}
