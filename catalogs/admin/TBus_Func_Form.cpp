#include "catalogs/admin/TBus_Func_Form.h"

#include "catalogs/admin/GroupRights.h"
#include "catalogs/admin/TfObjList.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "core/model/ServerTrans.h"
#include "core/TDM.h"
#include "core/TfBsnSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

const QString FuncName = QStringLiteral("FuncName");
const QString DragMime = QStringLiteral("application/x-ravel-functions");

DataGrid* functionGrid(QWidget* parent, ClientDataSet* ds) {
    auto* grid = new DataGrid(parent);
    grid->setReadOnly(true);
    grid->setDataSet(ds);
    DataGridColumn c;
    c.fieldName = FuncName;
    c.title = QStringLiteral("Функция");
    grid->setColumns({c});
    grid->view()->viewport()->setAcceptDrops(true);
    return grid;
}

// Both lists sorted by name; the names of rows moved in are the client's to write.
void sortByName(ClientDataSet& ds) {
    ds.clearIndexes();
    ds.addIndex(QStringLiteral("xxx"), FuncName);
    ds.setIndexName(QStringLiteral("xxx"));
    if (Field* f = ds.findField(FuncName))
        f->setReadOnly(false);
}

} // namespace

TBus_Func_Form::TBus_Func_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TBus_Func_Form"));
    setWindowTitle(QStringLiteral("Выбор бизнеса и функции"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    resize(640, 480);
    ClientDataSet1 = new ClientDataSet(this);
    ClientDataSet2 = new ClientDataSet(this);
    cdsPermitGetListAcc = new ClientDataSet(this);

    auto* layout = new QVBoxLayout(this);
    fBsnSelector1 = new TfBsnSelector(this);
    layout->addWidget(fBsnSelector1);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);

    auto* functions = new QWidget(PageControl1);
    auto* fl = new QHBoxLayout(functions);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Функции"), functions));
    DBGrid1 = functionGrid(functions, ClientDataSet1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    left->addWidget(DBGrid1, 1);
    auto* middle = new QVBoxLayout;
    auto button = [functions, middle](const QString& text) {
        auto* b = new QToolButton(functions);
        b->setText(text);
        middle->addWidget(b);
        return b;
    };
    middle->addStretch(1);
    btnRight = button(QStringLiteral(">"));
    btnLeft = button(QStringLiteral("<"));
    btnAllRight = button(QStringLiteral(">>"));
    btnAllLeft = button(QStringLiteral("<<"));
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Выбранные функции"), functions));
    DBGrid2 = functionGrid(functions, ClientDataSet2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    right->addWidget(DBGrid2, 1);
    fl->addLayout(left, 1);
    fl->addLayout(middle);
    fl->addLayout(right, 1);
    PageControl1->addTab(functions, QStringLiteral("Функции"));
    fObjListAcc = new TfObjList(PageControl1);
    fObjListCA = new TfObjList(PageControl1);
    PageControl1->addTab(fObjListAcc, QStringLiteral("Счета"));
    PageControl1->addTab(fObjListCA, QStringLiteral("Контрагенты"));

    layout->addLayout(OkCancelButtons(this, QStringLiteral("Ok")));

    connect(btnRight, &QToolButton::clicked, this, [this] { MoveRight(); });
    connect(btnLeft, &QToolButton::clicked, this, [this] { MoveLeft(); });
    connect(btnAllRight, &QToolButton::clicked, this, [this] { MoveAllRight(); });
    connect(btnAllLeft, &QToolButton::clicked, this, [this] { MoveAllLeft(); });
    connect(DBGrid1, &DataGrid::rowActivated, this, [this](int) { MoveRight(); });
    connect(DBGrid2, &DataGrid::rowActivated, this, [this](int) { MoveLeft(); });
    for (DataGrid* g : {DBGrid1, DBGrid2})
        g->view()->viewport()->installEventFilter(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    updateButtons();
}

TBus_Func_Form::~TBus_Func_Form() = default;

void TBus_Func_Form::Init(int group, int business) {
    const bool permits = DM->settings.DefB_APN <= 0;
    PageControl1->setTabVisible(1, permits);
    PageControl1->setTabVisible(2, permits);
    PageControl1->setCurrentIndex(0);
    m_group = group;
    m_business = business;
    fBsnSelector1->SetID_Bsn(business);
    fBsnSelector1->setEnabled(false);
    fBsnSelector1->Button1->setVisible(false);
    OpenGroupRights(*ClientDataSet1, group, business, 0);
    OpenGroupRights(*ClientDataSet2, group, business, 1);
    sortByName(*ClientDataSet1);
    sortByName(*ClientDataSet2);
    updateButtons();
    if (!permits)
        return;
    fObjListAcc->Init(AccKinds, business, PermitListMax, false);
    fObjListCA->Init(CAKinds, business, PermitListMax, false);
    LoadPermits(*cdsPermitGetListAcc, group, business, fObjListAcc, fObjListCA);
}

void TBus_Func_Form::moveFunction(ClientDataSet& from, ClientDataSet& to, bool granting) {
    if (!from.active() || from.isEmpty())
        return;
    const Value func = from.fieldByName(QStringLiteral("id_Func"))->value();
    const Value name = from.fieldByName(FuncName)->value();
    to.append();
    to.fieldByName(QStringLiteral("id_Func"))->setValue(func);
    to.fieldByName(FuncName)->setValue(name);
    if (granting) {
        to.fieldByName(QStringLiteral("id_Business"))->setValue(m_business);
        to.fieldByName(QStringLiteral("id_Group"))->setValue(m_group);
    }
    to.post();
    from.deleteRecord();
}

void TBus_Func_Form::MoveRight() {
    moveFunction(*ClientDataSet1, *ClientDataSet2, true);
    updateButtons();
}

void TBus_Func_Form::MoveLeft() {
    moveFunction(*ClientDataSet2, *ClientDataSet1, false);
    updateButtons();
}

void TBus_Func_Form::MoveAllRight() {
    while (ClientDataSet1->active() && !ClientDataSet1->isEmpty()) {
        ClientDataSet1->first();
        moveFunction(*ClientDataSet1, *ClientDataSet2, true);
    }
    updateButtons();
}

void TBus_Func_Form::MoveAllLeft() {
    while (ClientDataSet2->active() && !ClientDataSet2->isEmpty()) {
        ClientDataSet2->first();
        moveFunction(*ClientDataSet2, *ClientDataSet1, false);
    }
    updateButtons();
}

void TBus_Func_Form::updateButtons() {
    const bool left = ClientDataSet1->active() && !ClientDataSet1->isEmpty();
    const bool right = ClientDataSet2->active() && !ClientDataSet2->isEmpty();
    btnRight->setEnabled(left);
    btnAllRight->setEnabled(left);
    btnLeft->setEnabled(right);
    btnAllLeft->setEnabled(right);
}

bool TBus_Func_Form::acceptsDrop(const DataGrid* target, const QObject* source) const {
    return (target == DBGrid1 && source == DBGrid2) || (target == DBGrid2 && source == DBGrid1);
}

void TBus_Func_Form::dropOn(DataGrid* target) {
    if (target == DBGrid2)
        MoveRight();
    else if (target == DBGrid1)
        MoveLeft();
}

DataGrid* TBus_Func_Form::gridOfView(const QObject* viewport) const {
    for (DataGrid* g : {DBGrid1, DBGrid2})
        if (g->view()->viewport() == viewport)
            return g;
    return nullptr;
}

bool TBus_Func_Form::eventFilter(QObject* watched, QEvent* event) {
    DataGrid* grid = gridOfView(watched);
    if (!grid)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        const bool onRow = grid->view()->indexAt(e->position().toPoint()).isValid();
        m_pressGrid = e->button() == Qt::LeftButton && onRow ? grid : nullptr;
        break;
    }
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (m_pressGrid != grid || !(e->buttons() & Qt::LeftButton))
            break;
        m_pressGrid = nullptr;
        auto* drag = new QDrag(grid);
        auto* mime = new QMimeData;
        mime->setData(DragMime, QByteArray());
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        if (acceptsDrop(grid, e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!acceptsDrop(grid, e->source()))
            return true;
        e->acceptProposedAction();
        dropOn(grid);
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TBus_Func_Form::syncPermits() {
    ClientDataSet& permits = *cdsPermitGetListAcc;
    ControlsDisabler quiet(permits);
    permits.first();
    while (!permits.eof()) {
        const int kind = PermitKind(permits);
        TfObjList* list = kind == KindAcc || kind == KindAccGroup ? fObjListAcc : fObjListCA;
        const Value id = kind ? permits.fieldByName(PermitField(kind))->value() : Value();
        if (kind && list->Contains(kind, id))
            permits.next();
        else
            permits.deleteRecord();
    }
    for (TfObjList* list : {fObjListAcc, fObjListCA}) {
        for (const auto& [kind, id] : ListedObjects(*list)) {
            const QString field = PermitField(kind);
            if (field.isEmpty() || !permits.lookup(field, id, field).isNull())
                continue;
            permits.append();
            permits.fieldByName(QStringLiteral("id_business"))->setValue(m_business);
            permits.fieldByName(field)->setValue(id);
            permits.post();
        }
    }
}

bool TBus_Func_Form::SaveRights() {
    // Snapshots put the dialog back as the user left it when the server refuses: the transaction forgets
    // the functions it stored, so the client must not believe them stored either.
    const QByteArray held = ClientDataSet2->saveToBytes();
    const QByteArray permitsBefore =
        cdsPermitGetListAcc->active() ? cdsPermitGetListAcc->saveToBytes() : QByteArray();
    auto restore = [&] {
        ClientDataSet2->loadFromBytes(held);
        sortByName(*ClientDataSet2);
        if (!permitsBefore.isEmpty())
            cdsPermitGetListAcc->loadFromBytes(permitsBefore);
    };
    try {
        ServerTransGuard trans(DM->rsCA);
        if (!ApplyDataSet(*ClientDataSet2, QString(), 0, false)) {
            trans.Rollback();
            restore();
            DialogService::error(TxtRightsSaveFailed, {}, this);
            return false;
        }
        if (DM->settings.DefB_APN < 1 && cdsPermitGetListAcc->active()) {
            syncPermits();
            if (!ApplyDataSet(*cdsPermitGetListAcc, QStringLiteral("id_Group"), m_group, false)) {
                trans.Rollback();
                restore();
                DialogService::error(TxtSaveFailed, {}, this);
                return false;
            }
        }
        trans.Commit();
        return true;
    } catch (...) {
        restore();
        throw;
    }
}

void TBus_Func_Form::accept() {
    if (SaveRights())
        QDialog::accept();
}
