/*
 * Drives a two-page window in which the user picks a business and objects, then reads their goods
 * state at a date or their movement. SetParams must follow construction: it takes over the
 * opener's record, settles the business, fills the lists and hands the frame on the second page
 * its sources. The frame gets functions that read the lists rather than copies of the ids, so both
 * pages work from the same choice. The state goes from the lists through m_model to its layout,
 * and fillStateGrid draws whatever that layout holds. Both kinds of window share this code, with
 * warehouses() choosing the branch.
 */
#include "costing/movement/MovAdvForm.h"

#include "catalogs/admin/TfObjList.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/input/TfBsnSelector.h"
#include "costing/movement/MovFrameParts.h"
#include "costing/movement/TfMov_WareUn.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/data/Error.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

// Dereferences DM, so it must already point to a live object. The constructor leaves the lists and
// the movement frame without a business; SetParams supplies it.
MovAdvForm::MovAdvForm(Objects objects, const QString& placementName, QWidget* parent)
    : MovWindow(placementName, parent), m_objects(objects), m_model(*DM) {
    resize(726, 612);
    setMinimumWidth(725);
    InitParamBlnc(m_kept);

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    auto* main = new QWidget(PageControl1);
    main->setObjectName(QStringLiteral("tsMain"));
    auto* mainLayout = new QVBoxLayout(main);
    auto* top = new QHBoxLayout;
    fBsnSelector1 = new TfBsnSelector(main);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    top->addWidget(fBsnSelector1, 1);
    pnState = new QWidget(main);
    pnState->setObjectName(QStringLiteral("pnState"));
    auto* state = new QHBoxLayout(pnState);
    state->setContentsMargins(0, 0, 0, 0);
    dtTo = new ravel::DateEdit(QDateTime::currentDateTime().date(), pnState);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setCalendarPopup(true);
    dtTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    BitBtn2 = new QToolButton(pnState);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("Обновить"));
    cbShowByWH = new QCheckBox(QStringLiteral("По складам"), pnState);
    cbShowByWH->setObjectName(QStringLiteral("cbShowByWH"));
    state->addWidget(dtTo);
    state->addWidget(BitBtn2);
    state->addWidget(cbShowByWH);
    top->addWidget(pnState);
    mainLayout->addLayout(top);

    fObjList1 = new TfObjList(main);
    // The list's name, and the caption of its group below, are what differ here between the two
    // kinds of window; the widgets are the same.
    fObjList1->setObjectName(warehouses() ? QStringLiteral("fObjListWH") : QStringLiteral("fObjListCA"));
    fObjListWare = new TfObjList(main);
    fObjListWare->setObjectName(QStringLiteral("fObjListWare"));
    p1 = movframe::newGroup(
        main, "p1", warehouses() ? QStringLiteral("Склады и группы") : QStringLiteral("Контрагенты и группы"),
        fObjList1);
    p2 = movframe::newGroup(main, "p2", QStringLiteral("Товары/категории"), fObjListWare);
    AdvStringGrid1 = new ravel::StringGrid(main);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    auto* splitter = new QSplitter(Qt::Vertical, main);
    splitter->addWidget(p1);
    splitter->addWidget(p2);
    splitter->addWidget(AdvStringGrid1);
    mainLayout->addWidget(splitter, 1);
    PageControl1->addTab(main, QStringLiteral("Основная"));

    fMov_WareUn1 = new TfMov_WareUn(PageControl1);
    PageControl1->addTab(fMov_WareUn1, QStringLiteral("Движение"));

    addButtonRow(*layout);
    // It has no action in the counterparty window either: shown, it would promise one.
    btnAdv->setVisible(false);

    aExportGrid = new QAction(QStringLiteral("Экспорт в Excel"), this);
    aExportGrid->setObjectName(QStringLiteral("aExportGrid"));
    AdvStringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    AdvStringGrid1->addAction(aExportGrid);
    AdvStringGrid1->setDefaultRowHeight(21);
    // The state controls are built for counterparties too and merely hidden, so their pointers
    // hold in both modes and fillStateGrid may run without asking for the mode.
    if (!warehouses()) {
        pnState->hide();
        AdvStringGrid1->hide();
    }

    connectGuarded(BitBtn2, &QToolButton::clicked, this, &MovAdvForm::loadState);
    // Connected only after both tabs are in place: adding the first tab to a QTabWidget already
    // emits currentChanged, and pageChanged uses fMov_WareUn1, which did not exist then.
    connectGuarded(PageControl1, &QTabWidget::currentChanged, this, &MovAdvForm::pageChanged);
    // Both steps run on a change of business, since the lists and the movement frame each receive
    // the business id when they are set up.
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, [this] {
        InitObjLists();
        InitMovFrame();
    });
    // A SilentAbort ends quietly and a ravel::Error is reported with this window as the parent;
    // any other exception goes on to connectGuarded.
    connectGuarded(aExportGrid, &QAction::triggered, this, [this] {
        try {
            ravel::CheckExcel();
            ravel::ExportAdvGridToExcel(*AdvStringGrid1, windowTitle(), QStringLiteral("0.##"));
        } catch (const ravel::SilentAbort&) {
            // The refusal has said why.
        } catch (const ravel::Error&) {
            ravel::GuardedApplication::reportCurrentException(this);
        }
    });
    // Sends the frame's refresh through refreshMovement, which can check the lists before the
    // frame reads.
    fMov_WareUn1->SetRefreshHandler([this] { refreshMovement(); });
    fillStateGrid();
    loadPlacement();
}

void MovAdvForm::SetParams(const TParamBlnc& params) {
    PageControl1->setCurrentIndex(0);
    m_kept = params;
    // InitObjLists fills from the record only when it names a business. A record with a warehouse
    // alone would otherwise lose that warehouse, so its business is looked up first.
    if (warehouses() && !m_kept.id_Warehouse.isNull() && m_kept.id_business.isNull())
        m_kept.id_business = m_model.businessOfWarehouse(m_kept.id_Warehouse);
    {
        // Were businessChanged to come through here, its handler would run InitObjLists and use up
        // m_kept, and the call below would then set the lists up again with nothing left to fill
        // them from.
        const QSignalBlocker quiet(fBsnSelector1);
        fBsnSelector1->SetID_Bsn(m_kept.id_business);
    }
    // The lists come first because InitMovFrame ends in pageChanged, which counts their entries.
    InitObjLists();
    InitMovFrame();
}

// Sets both lists up for the selected business and drops the state shown so far, which belonged to
// the earlier choice. The opener's objects go in on the first run only.
void MovAdvForm::InitObjLists() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    // Each kind is one bit of the mask: warehouses (3) and their groups (11) give 8 + 2048 = 2056,
    // counterparties (5) and their groups (6) give 32 + 64 = 96.
    if (warehouses())
        fObjList1->Init((1u << movframe::KindWarehouse) | (1u << movframe::KindWarehouseGroup), bsn,
                        movframe::ListLimit, true);
    else
        fObjList1->Init((1u << movframe::KindCounterparty) | (1u << movframe::KindCounterpartyGroup), bsn,
                        movframe::ListLimit, true);
    if (!m_kept.id_business.isNull())
        fObjList1->FillFromParamBlnc(m_kept);
    // Emptied after use, so a later change of business does not bring the opener's objects back
    // into a list of another business.
    InitParamBlnc(m_kept);
    fObjListWare->Init((1u << movframe::KindWare) | (1u << movframe::KindWareCategory), bsn,
                       movframe::ListLimit, true);
    m_model.clearState();
    fillStateGrid();
}

// Gives the frame one function for each kind of id. They capture the list pointers and read the
// lists when called, so objects added later count without another set-up; the lists must live as
// long as the frame may call them.
void MovAdvForm::InitMovFrame() {
    MovWareUnModel::Lists lists;
    const TfObjList* objects = fObjList1;
    const TfObjList* wareList = fObjListWare;
    if (warehouses()) {
        lists.warehouses = [objects] { return movframe::idsOf(objects, movframe::KindWarehouse); };
        lists.warehouseGroups = [objects] { return movframe::idsOf(objects, movframe::KindWarehouseGroup); };
    } else {
        lists.counterparties = [objects] { return movframe::idsOf(objects, movframe::KindCounterparty); };
        lists.counterpartyGroups = [objects] {
            return movframe::idsOf(objects, movframe::KindCounterpartyGroup);
        };
    }
    lists.wares = [wareList] { return movframe::idsOf(wareList, movframe::KindWare); };
    lists.wareCategories = [wareList] { return movframe::idsOf(wareList, movframe::KindWareCategory); };
    // The mode has to agree with the functions set above: warehouse lists with WarehouseMode,
    // counterparty lists with CounterpartyListMode.
    fMov_WareUn1->InitMovWareUn(warehouses() ? MovWareUnModel::WarehouseMode
                                             : MovWareUnModel::CounterpartyListMode,
                                fBsnSelector1->GetID_Bsn(), lists);
    pageChanged();
}

// Answers true when the first list holds at least one entry, be it a warehouse or a group.
// Otherwise it tells the user and answers false, and the caller must stop.
bool MovAdvForm::checkWarehouseListed() {
    if (fObjList1->Count() > 0)
        return true;
    // The list sits on the first page, so that page has to be in front before the list can take
    // the focus.
    PageControl1->setCurrentIndex(0);
    fObjList1->focusList();
    ravel::DialogService::show(ravel::MessageKind::Confirmation, movtext::NoWarehouseCaption,
                               movtext::NoWarehouse, ravel::MessageButton::Ok, ravel::MessageButton::None,
                               this);
    return false;
}

// Collects the ids of both lists, the date and the split by warehouse into one request and lets
// the model read it. The goods list may be empty; the warehouse list may not.
void MovAdvForm::loadState() {
    if (!checkWarehouseListed())
        return;
    MovAdvModel::StateRequest r;
    r.warehouses = movframe::idsOf(fObjList1, movframe::KindWarehouse);
    r.warehouseGroups = movframe::idsOf(fObjList1, movframe::KindWarehouseGroup);
    r.wares = movframe::idsOf(fObjListWare, movframe::KindWare);
    r.wareCategories = movframe::idsOf(fObjListWare, movframe::KindWareCategory);
    r.date = dtTo->date();
    r.byWarehouse = cbShowByWH->isChecked();
    ravel::WaitCursor wait;
    // The window takes no input while the model reads. Both ways out enable it again, otherwise a
    // failed read would leave it dead.
    setEnabled(false);
    try {
        m_model.loadState(r);
    } catch (...) {
        // After a failure the grid is redrawn too, so it shows what the model holds now and not
        // the rows of the previous read; the error then goes on to the caller.
        fillStateGrid();
        setEnabled(true);
        throw;
    }
    fillStateGrid();
    setEnabled(true);
}

// Rebuilds the whole grid from the model's layout. Column 0 is a fixed margin 8 wide, and the data
// takes columns 1 to DataColumns.
void MovAdvForm::fillStateGrid() {
    ravel::StringGrid& g = *AdvStringGrid1;
    const StateGridLayout& layout = m_model.layout();
    // Merges and cells of the previous fill go first, as the new layout may have other rows and
    // spans.
    g.clearMerges();
    g.clearCells(false);
    g.setColCount(StateGridLayout::DataColumns + 1);
    g.setRowCount(layout.rowCount());
    g.setFixedCols(1);
    g.setFixedRows(0);
    g.setColWidth(0, 8);
    const QColor face = QApplication::palette().color(QPalette::Button);
    for (const StateGridCell& c : layout.cells()) {
        g.setCell(c.col, c.row, StateGridLayout::displayText(c.text));
        // The style stays with the cell as its object, beside the text.
        g.setObject(c.col, c.row, c.style);
        // A span runs to the right within one row: a cell in column 1 with span 3 covers columns 1
        // to 3.
        if (c.span > 1)
            g.mergeCells(c.col, c.row, c.span, 1);
        // Data cells match none of the branches and keep the vertical centring alone.
        Qt::Alignment align = Qt::AlignVCenter;
        if (c.style == StateGridLayout::Empty || c.style == StateGridLayout::Header)
            align |= Qt::AlignHCenter;
        else if (c.style == StateGridLayout::WarehouseTitle)
            align |= Qt::AlignLeft;
        else if (c.style == StateGridLayout::Total)
            align |= Qt::AlignRight;
        g.setCellAlignment(c.col, c.row, align);
        g.setCellBold(c.col, c.row, c.style != StateGridLayout::Data);
        if (c.style == StateGridLayout::Total)
            g.setCellColor(c.col, c.row, QColor(216, 213, 205));
        else if (c.style == StateGridLayout::Header)
            g.setCellColor(c.col, c.row, face);
    }
    g.autoSizeColumns(20, 600);
    // Adds 10 to each fitted data column, so one fitted to 60 ends at 70. Starting from 1 leaves
    // the margin out.
    for (int c = 1; c <= StateGridLayout::DataColumns; ++c)
        g.setColWidth(c, g.colWidth(c) + 10);
    // Brings the margin back to 8 whatever the fitting made of it.
    g.setColWidth(0, 8);
}

// Only the warehouse window insists on an entry in its first list; for counterparties the frame's
// refresh runs at once.
void MovAdvForm::refreshMovement() {
    if (warehouses() && !checkWarehouseListed())
        return;
    fMov_WareUn1->BitBtn2Click();
}

// One entry in either list is enough to enable the refresh. It is worked out again at each change
// of page because the lists are edited on the first one. With goods but no warehouse the button is
// enabled, and refreshMovement then stops with the message.
void MovAdvForm::pageChanged() {
    fMov_WareUn1->SetRefreshEnabled(fObjList1->Count() > 0 || fObjListWare->Count() > 0);
}

#include "moc_MovAdvForm.cpp"
