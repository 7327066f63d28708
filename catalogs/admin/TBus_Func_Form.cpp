/*
 * Shows a dialog that assigns functions to a group within a business and, when permits are in use,
 * also lists accounts and counterparties. The model owns the sets of available and held functions,
 * and two grids display them. Buttons, row activation and drag and drop all end in the Move
 * methods, which change the model and refresh the buttons. Init has to run after construction to
 * load the data, and accept saves through SaveRights before it closes the dialog.
 */
#include "catalogs/admin/TBus_Func_Form.h"

#include "catalogs/admin/TfObjList.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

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
// Marks the drag without carrying data: a drop is judged by its source grid, not by this type.
const QString DragMime = QStringLiteral("application/x-ravel-functions");

DataGrid* functionGrid(QWidget* parent, ClientDataSet* ds) {
    auto* grid = new DataGrid(parent);
    grid->setReadOnly(true);
    grid->setDataSet(ds);
    DataGridColumn c;
    c.fieldName = FuncName;
    c.title = QStringLiteral("Функция");
    grid->setColumns({c});
    // Drag events of a table view arrive at its viewport, so that is the widget that must accept
    // drops.
    grid->view()->viewport()->setAcceptDrops(true);
    return grid;
}

} // namespace

// The model is built from *DM, so the data module has to exist before this dialog does.
TBus_Func_Form::TBus_Func_Form(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TBus_Func_Form"));
    setWindowTitle(QStringLiteral("Выбор бизнеса и функции"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    resize(640, 480);
    // These pointers refer to datasets held by m_model, so the dialog must not delete them.
    ClientDataSet1 = &m_model.available();
    ClientDataSet2 = &m_model.held();
    cdsPermitGetListAcc = &m_model.permits();

    auto* layout = new QVBoxLayout(this);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    layout->addWidget(fBsnSelector1);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    auto* functions = new QWidget(PageControl1);
    auto* fl = new QHBoxLayout(functions);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Функции"), functions));
    DBGrid1 = functionGrid(functions, ClientDataSet1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    left->addWidget(DBGrid1, 1);
    auto* middle = new QVBoxLayout;
    auto button = [functions, middle](const QString& text, const QString& name) {
        auto* b = new QToolButton(functions);
        b->setObjectName(name);
        b->setText(text);
        middle->addWidget(b);
        return b;
    };
    middle->addStretch(1);
    btnRight = button(QStringLiteral(">"), QStringLiteral("btnRight"));
    btnLeft = button(QStringLiteral("<"), QStringLiteral("btnLeft"));
    btnAllRight = button(QStringLiteral(">>"), QStringLiteral("btnAllRight"));
    btnAllLeft = button(QStringLiteral("<<"), QStringLiteral("btnAllLeft"));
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
    fObjListAcc->setObjectName(QStringLiteral("fObjListAcc"));
    fObjListCA = new TfObjList(PageControl1);
    fObjListCA->setObjectName(QStringLiteral("fObjListCA"));
    // Init addresses these tabs by position, 1 for accounts and 2 for counterparties, so the order
    // of the addTab calls matters.
    PageControl1->addTab(fObjListAcc, QStringLiteral("Счета"));
    PageControl1->addTab(fObjListCA, QStringLiteral("Контрагенты"));

    layout->addLayout(OkCancelButtons(this, QStringLiteral("Ok")));

    connectGuarded(btnRight, &QToolButton::clicked, this, [this] { MoveRight(); });
    connectGuarded(btnLeft, &QToolButton::clicked, this, [this] { MoveLeft(); });
    connectGuarded(btnAllRight, &QToolButton::clicked, this, [this] { MoveAllRight(); });
    connectGuarded(btnAllLeft, &QToolButton::clicked, this, [this] { MoveAllLeft(); });
    connectGuarded(DBGrid1, &DataGrid::rowActivated, this, [this](int) { MoveRight(); });
    connectGuarded(DBGrid2, &DataGrid::rowActivated, this, [this](int) { MoveLeft(); });
    // Mouse and drag events go to the viewports, so the filter is installed there and gridOfView
    // maps a viewport back to its grid.
    for (DataGrid* g : {DBGrid1, DBGrid2})
        g->view()->viewport()->installEventFilter(this);
    // Centres the dialog: a 1920x1080 area has its centre at (959, 539) and a 640x480 window at
    // (319, 239), so it moves to (640, 300).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    updateButtons();
}

TBus_Func_Form::~TBus_Func_Form() = default;

void TBus_Func_Form::Init(int group, int business) {
    // Permits apply when DefB_APN is zero or below; otherwise both object tabs are hidden and
    // their lists are not initialised.
    const bool permits = DM->settings.DefB_APN <= 0;
    PageControl1->setTabVisible(1, permits);
    PageControl1->setTabVisible(2, permits);
    PageControl1->setCurrentIndex(0);
    fBsnSelector1->SetID_Bsn(business);
    fBsnSelector1->setEnabled(false);
    fBsnSelector1->setChoiceVisible(false);
    if (permits) {
        // The lists are set up before the loop below adds the loaded objects to them.
        fObjListAcc->Init(AccKinds, business, PermitListMax, false);
        fObjListCA->Init(CAKinds, business, PermitListMax, false);
    }
    // The kind picks the list: account kinds go to fObjListAcc, all others to fObjListCA.
    for (const auto& [kind, id] : m_model.load(group, business, permits))
        (IsAccountKind(kind) ? fObjListAcc : fObjListCA)->AddObject(kind, id);
    updateButtons();
}

void TBus_Func_Form::MoveRight() {
    // No row is passed, here or in MoveLeft; which function moves is left to the model.
    m_model.grant();
    updateButtons();
}

void TBus_Func_Form::MoveLeft() {
    m_model.revoke();
    updateButtons();
}

void TBus_Func_Form::MoveAllRight() {
    m_model.grantAll();
    updateButtons();
}

void TBus_Func_Form::MoveAllLeft() {
    m_model.revokeAll();
    updateButtons();
}

void TBus_Func_Form::updateButtons() {
    // The single and the "all" button of a direction share one test. Init and the Move methods
    // call this because its answer can change with the sets.
    btnRight->setEnabled(m_model.canGrant());
    btnAllRight->setEnabled(m_model.canGrant());
    btnLeft->setEnabled(m_model.canRevoke());
    btnAllLeft->setEnabled(m_model.canRevoke());
}

bool TBus_Func_Form::acceptsDrop(const DataGrid* target, const QObject* source) const {
    // Accepts a drag from the opposite grid alone. A drop onto its own grid is refused, and so is
    // one from another application, where the source is null.
    return (target == DBGrid1 && source == DBGrid2) || (target == DBGrid2 && source == DBGrid1);
}

void TBus_Func_Form::dropOn(DataGrid* target) {
    // The target alone gives the direction, since the dropped data is empty.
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
        // Remembers the grid where a left press hit a row. A press on empty space or with another
        // button clears it, so a later move starts no drag. The event then goes on to the view,
        // which can still select the row.
        m_pressGrid = e->button() == Qt::LeftButton && onRow ? grid : nullptr;
        break;
    }
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (m_pressGrid != grid || !(e->buttons() & Qt::LeftButton))
            break;
        // Cleared before exec, which runs its own event loop until the drag ends, so one press
        // starts one drag.
        m_pressGrid = nullptr;
        // The grid becomes the drag's source, which acceptsDrop compares with DBGrid1 and DBGrid2;
        // with the viewport as source the drop would be refused.
        auto* drag = new QDrag(grid);
        auto* mime = new QMimeData;
        mime->setData(DragMime, QByteArray());
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves both.
        auto* e = static_cast<QDropEvent*>(event);
        if (acceptsDrop(grid, e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
        // Handled here whether accepted or not, so the table view's own drag handling cannot
        // change the answer.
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

bool TBus_Func_Form::SaveRights() {
    switch (m_model.save(ListedObjects(fObjListAcc->model()), ListedObjects(fObjListCA->model()))) {
    case GroupRightsModel::Saved::Yes:
        return true;
    // The two refusals differ in the message shown; both return false, which keeps the dialog
    // open.
    case GroupRightsModel::Saved::FunctionsRefused:
        DialogService::error(TxtRightsSaveFailed, {}, this);
        return false;
    case GroupRightsModel::Saved::PermitsRefused:
        DialogService::error(TxtSaveFailed, {}, this);
        return false;
    }
    // Reached only if save returns a value outside the cases above.
    return false;
}

void TBus_Func_Form::accept() {
    // Skipping the base call after a failed save keeps the dialog open, so the user can try again
    // or cancel.
    if (SaveRights())
        QDialog::accept();
}

#include "moc_TBus_Func_Form.cpp"
