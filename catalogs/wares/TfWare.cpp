/*
 * Builds the ware catalog frame and passes user actions between its widgets and the list model. A
 * node chosen in the category tree either fills the subcategory list or loads the category's
 * wares. Each change in the ware list then updates the actions and, after a short delay, loads the
 * stock of the current ware. Searches by code and by the finder take the same road, selecting the
 * category in the tree first and the ware in its loaded list second. Splitter sizes and the code
 * history are kept per owner window class, while the grid layouts share one key.
 */
#include "catalogs/wares/TfWare.h"

#include "catalogs/base/CatalogWidgets.h"
#include "catalogs/wares/TfTreeChItem.h"
#include "catalogs/wares/TfWareCtgTree.h"
#include "catalogs/wares/TfWareFinder.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace {

ravel::DataGridColumn listColumn(const char* field, const QString& title, bool visible = true) {
    ravel::DataGridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = title;
    c.visible = visible;
    return c;
}

} // namespace

TfWare::TfWare(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fWare"));
    // The class name of the top-level window around the parent becomes part of the registry key.
    // It is taken once, at construction; without a parent it stays empty, and sizes and code
    // history are then neither read nor written.
    QWidget* owner = parent ? parent->window() : nullptr;
    m_ownerClass = owner ? QString::fromLatin1(owner->metaObject()->className()) : QString();

    m_actions.aNewWare = action(this, "aNewWare", QStringLiteral("Новый товар"));
    m_actions.aPropWare = action(this, "aPropWare", QStringLiteral("Свойства товара"));
    m_actions.aDelWare = action(this, "aDelWare", QStringLiteral("Удалить товар"));
    m_actions.aRefresheWare = action(this, "aRefresheWare", QStringLiteral("Обновить"));
    m_actions.aGreedToExcel = action(this, "aGreedToExcel", QStringLiteral("Экспортировать в Excel"));
    m_actions.aNewWareMM = action(this, "aNewWareMM", QStringLiteral("Оптовое создание товаров"));
    m_actions.aReValWH = action(this, "aReValWH", QStringLiteral("Переоценить"));
    m_actions.aMov = action(this, "aMov", QStringLiteral("Движение по складу"));
    m_actions.aRepRez = action(this, "aRepRez", QStringLiteral("Детализация резервов"));
    // These wait for data: LoadWares, dsWaresListDataChange and stockRowChange switch them on.
    // Refresh is left out of the list and stays enabled.
    for (QAction* a : {m_actions.aNewWare, m_actions.aPropWare, m_actions.aDelWare, m_actions.aGreedToExcel,
                       m_actions.aNewWareMM, m_actions.aReValWH, m_actions.aMov, m_actions.aRepRez})
        a->setEnabled(false);

    // Code search.
    edFilter = new QComboBox(this);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setEditable(true);
    // Enter must not add the typed text by itself; FindByCode puts codes into the list through
    // AddComboHistory.
    edFilter->setInsertPolicy(QComboBox::NoInsert);
    SpeedButton12 = new QToolButton(this);
    SpeedButton12->setObjectName(QStringLiteral("SpeedButton12"));
    SpeedButton12->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton22 = new QToolButton(this);
    SpeedButton22->setObjectName(QStringLiteral("SpeedButton22"));
    SpeedButton22->setText(QStringLiteral("Поиск по названию"));
    for (QToolButton* b : {SpeedButton12, SpeedButton22}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    auto* codePanel = new QHBoxLayout;
    codePanel->addWidget(new QLabel(QStringLiteral("Найти по коду:"), this));
    codePanel->addWidget(edFilter, 1);
    codePanel->addWidget(SpeedButton12);
    codePanel->addWidget(SpeedButton22);

    fWareCtgTree1 = new TfWareCtgTree(this);
    fWareCtgTree1->setObjectName(QStringLiteral("fWareCtgTree1"));
    fTreeChItem1 = new TfTreeChItem(this);
    fTreeChItem1->setObjectName(QStringLiteral("fTreeChItem1"));

    // The ware page.
    tsWare = new QWidget(this);
    tsWare->setObjectName(QStringLiteral("tsWare"));
    auto* toolBar = new QToolBar(tsWare);
    toolBar->addAction(m_actions.aNewWare);
    toolBar->addAction(m_actions.aPropWare);
    toolBar->addAction(m_actions.aDelWare);
    toolBar->addSeparator();
    toolBar->addAction(m_actions.aRefresheWare);
    FilterEdit = new QLineEdit(tsWare);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    auto* filterPanel = new QHBoxLayout;
    filterPanel->addWidget(new QLabel(QStringLiteral("Наименование:"), tsWare));
    filterPanel->addWidget(FilterEdit, 1);
    grdList = new ravel::DataGrid(tsWare);
    grdList->setObjectName(QStringLiteral("grdList"));
    pnAmount = new QWidget(tsWare);
    pnAmount->setObjectName(QStringLiteral("pnAmount"));
    auto* title = new QLabel(QStringLiteral("Остатки по складам"), pnAmount);
    title->setAlignment(Qt::AlignCenter);
    RxDBGrid1 = new ravel::DataGrid(pnAmount);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    auto* amountLayout = new QVBoxLayout(pnAmount);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->addWidget(title);
    amountLayout->addWidget(RxDBGrid1, 1);
    spStock = new QSplitter(Qt::Vertical, tsWare);
    spStock->setObjectName(QStringLiteral("spStock"));
    spStock->addWidget(grdList);
    spStock->addWidget(pnAmount);
    auto* wareLayout = new QVBoxLayout(tsWare);
    wareLayout->setContentsMargins(0, 0, 0, 0);
    wareLayout->addWidget(toolBar);
    wareLayout->addLayout(filterPanel);
    wareLayout->addWidget(spStock, 1);

    tsCtg = new QWidget(this);
    tsCtg->setObjectName(QStringLiteral("tsCtg"));
    auto* ctgLayout = new QVBoxLayout(tsCtg);
    ctgLayout->setContentsMargins(0, 0, 0, 0);
    ctgLayout->addWidget(fTreeChItem1);
    pcCldObj = new QStackedWidget(this);
    pcCldObj->setObjectName(QStringLiteral("pcCldObj"));
    pcCldObj->addWidget(tsCtg);
    pcCldObj->addWidget(tsWare);

    pnFind = new QWidget(this);
    pnFind->setObjectName(QStringLiteral("pnFind"));
    fWareFinder1 = new TfWareFinder(pnFind);
    fWareFinder1->setObjectName(QStringLiteral("fWareFinder1"));
    auto* findLayout = new QVBoxLayout(pnFind);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->addWidget(fWareFinder1);
    pnFind->setVisible(false);

    spTree = new QSplitter(Qt::Horizontal, this);
    spTree->setObjectName(QStringLiteral("spTree"));
    spTree->addWidget(fWareCtgTree1);
    // The splitters are nested: the outer one divides the tree from the rest, the inner one
    // divides the lists from the finder. Opening the finder therefore takes its width from the
    // lists and leaves the tree alone.
    spFind3 = new QSplitter(Qt::Horizontal, spTree);
    spFind3->setObjectName(QStringLiteral("spFind3"));
    spFind3->addWidget(pcCldObj);
    spFind3->addWidget(pnFind);
    // A finder dragged to nothing would come back as nothing.
    spFind3->setCollapsible(1, false);
    spTree->addWidget(spFind3);
    // Width gained or lost goes to the lists: the tree and the finder keep the widths they were given.
    spTree->setStretchFactor(0, 0);
    spTree->setStretchFactor(1, 1);
    spFind3->setStretchFactor(0, 1);
    spFind3->setStretchFactor(1, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(codePanel);
    layout->addWidget(spTree, 1);

    pmWares = new QMenu(this);
    pmWares->addAction(m_actions.aNewWare);
    pmWares->addAction(m_actions.aDelWare);
    pmWares->addAction(m_actions.aGreedToExcel);
    pmWares->addSeparator();
    pmWares->addAction(m_actions.aNewWareMM);
    pmWares->addSeparator();
    pmWares->addAction(m_actions.aPropWare);
    pmRevalWH = new QMenu(this);
    pmRevalWH->addAction(m_actions.aReValWH);
    pmRevalWH->addAction(m_actions.aMov);
    pmRevalWH->addAction(m_actions.aRepRez);
    grdList->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(grdList, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { pmWares->popup(grdList->mapToGlobal(p)); });
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { pmRevalWH->popup(RxDBGrid1->mapToGlobal(p)); });

    grdList->setDataSet(&cdsGoods);
    grdList->setColumns({listColumn("Name", QStringLiteral("Наименование")),
                         listColumn("ShortName", QStringLiteral("Короткое имя"), false),
                         listColumn("BC", QStringLiteral("Код"))});
    grdList->setReadOnly(true);
    grdList->setAutoSort(true);
    // The two rules are independent, so a disabled ware with a Null ID_Main is grey, struck out
    // and bold at once. The field indexes are looked up on each call, and a negative one, for a
    // field the data set lacks, skips its rule.
    grdList->setRowStyleFunction([this](int row, ravel::DataGridRowStyle& style) {
        const int disabled = cdsGoods.fieldIndex(QStringLiteral("Disabled"));
        const int main = cdsGoods.fieldIndex(QStringLiteral("ID_Main"));
        if (disabled >= 0 && cdsGoods.valueAt(row, disabled).toBool()) {
            style.foreground = Qt::gray;
            style.strikeOut = true;
        }
        if (main >= 0 && cdsGoods.valueAt(row, main).isNull())
            style.bold = true;
    });
    RxDBGrid1->setDataSet(&cdsPriceList_G);
    RxDBGrid1->setColumns({listColumn("WarehouseName", QStringLiteral("Склад")),
                           listColumn("TotalAmount", QStringLiteral("Кол-во")),
                           listColumn("MeasureName", QStringLiteral("Ед. изм")),
                           listColumn("TotalSum", QStringLiteral("Сумма")),
                           listColumn("Price", QStringLiteral("Цена")),
                           listColumn("TotalAmountRez", QStringLiteral("Рез. кол-во")),
                           listColumn("TotalAmountSend", QStringLiteral("Рез. выдано")),
                           listColumn("DeltaRez", QStringLiteral("Рез. осталось")),
                           listColumn("Delta", QStringLiteral("Разница"))});
    // Starts at 1 because column 0 holds the warehouse name. Of the other eight, MeasureName is
    // text and is passed over, TotalSum and Price get the money format, and the remaining five
    // amounts get "0.00".
    for (int i = 1; i < RxDBGrid1->columnCount(); ++i) {
        ravel::DataGridColumn c = RxDBGrid1->column(i);
        if (c.fieldName != QLatin1String("MeasureName")) {
            const bool money =
                c.fieldName == QLatin1String("TotalSum") || c.fieldName == QLatin1String("Price");
            c.displayFormat = money ? QString(ravel::DisplayFormat::MoneyShape) : QStringLiteral("0.00");
            RxDBGrid1->setColumn(i, c);
        }
    }
    RxDBGrid1->setReadOnly(true);
    // A negative Delta turns the row red, so -0.5 is marked while 0 is not; Null is ruled out
    // before the conversion to a number. A Flag of 0 makes the row bold whatever Delta holds.
    RxDBGrid1->setRowStyleFunction([this](int row, ravel::DataGridRowStyle& style) {
        const int delta = cdsPriceList_G.fieldIndex(QStringLiteral("Delta"));
        const int flag = cdsPriceList_G.fieldIndex(QStringLiteral("Flag"));
        if (delta >= 0 && !cdsPriceList_G.valueAt(row, delta).isNull() &&
            cdsPriceList_G.valueAt(row, delta).toDouble() < 0)
            style.background = Qt::red;
        if (flag >= 0 && cdsPriceList_G.valueAt(row, flag).toInt() == 0)
            style.bold = true;
    });

    // Stock is loaded 200 ms after the last change in the ware list, not on every change. Stepping
    // through five wares at 50 ms each restarts the timer each time and ends in one load, for the
    // fifth.
    Timer1.setInterval(200);
    Timer1.setSingleShot(true);
    connectGuarded(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        LoadStock();
    });

    // The frame handles the node before it emits categoryChanged, so a host asking showsWares or
    // childCount in its slot gets the answer for the new node.
    connectGuarded(fWareCtgTree1, &TfWareCtgTree::nodeChanged, this, [this](QTreeWidgetItem* node) {
        fWareCtgTree1TreeView1Change(node);
        Q_EMIT categoryChanged();
    });
    connectGuarded(fTreeChItem1, &TfTreeChItem::selectionChanged, this, &TfWare::childChanged);
    // A new current row and a replaced data set are separate signals; both are connected so the
    // actions and the stock follow a reload as well as a cursor move.
    connectGuarded(&cdsGoods, &ravel::ClientDataSet::currentChanged, this,
                   [this](int) { dsWaresListDataChange(); });
    connectGuarded(&cdsGoods, &ravel::ClientDataSet::dataReset, this, &TfWare::dsWaresListDataChange);
    connectGuarded(&cdsPriceList_G, &ravel::ClientDataSet::currentChanged, this,
                   [this](int) { stockRowChange(); });
    connectGuarded(&cdsPriceList_G, &ravel::ClientDataSet::dataReset, this, &TfWare::stockRowChange);
    connectGuarded(FilterEdit, &QLineEdit::textChanged, this, &TfWare::FilterEditChange);
    connectGuarded(SpeedButton12, &QToolButton::clicked, this, &TfWare::SpeedButton12Click);
    connectGuarded(edFilter->lineEdit(), &QLineEdit::returnPressed, this, &TfWare::edFilterEnter);
    connectGuarded(SpeedButton22, &QToolButton::clicked, this, &TfWare::SpeedButton22Click);
    // Closing from inside the finder runs the same toggle as the button, so the finder's width is
    // remembered on this way out too.
    fWareFinder1->onClose = [this] { SpeedButton22Click(); };
    connectGuarded(m_actions.aNewWare, &QAction::triggered, this, &TfWare::aNewWareExecute);
    connectGuarded(m_actions.aPropWare, &QAction::triggered, this, &TfWare::aPropWareExecute);
    // m_activated is looked at on each activation, so useAsChooser can be called at any time after
    // construction. Without a chooser, a double click does only what the properties action would
    // allow at that moment.
    connectGuarded(grdList, &ravel::DataGrid::rowActivated, this, [this](int) {
        if (m_activated)
            m_activated();
        else if (m_actions.aPropWare->isEnabled())
            aPropWareExecute();
    });
    connectGuarded(m_actions.aNewWareMM, &QAction::triggered, this, &TfWare::aNewWareMMExecute);
    connectGuarded(m_actions.aDelWare, &QAction::triggered, this, &TfWare::aDelWareExecute);
    connectGuarded(m_actions.aRefresheWare, &QAction::triggered, this, &TfWare::aRefresheWareExecute);
    connectGuarded(m_actions.aGreedToExcel, &QAction::triggered, this, &TfWare::aGreedToExcelExecute);
    connectGuarded(m_actions.aReValWH, &QAction::triggered, this, [this] {
        // The warehouse is read before the dialog because LoadStock reloads the rows it comes
        // from. Afterwards the cursor is put back on that warehouse.
        const Value wh = m_model.stockWarehouse();
        Openers::get().ShowWizReValForm(window(), wh, GetWareID().toInt());
        LoadStock();
        cdsPriceList_G.locate(QStringLiteral("ID_Warehouse"), wh);
    });
    connectGuarded(m_actions.aMov, &QAction::triggered, this, [this] {
        Openers::get().ShowWareMovWH(m_model.business().toInt(), m_model.stockWarehouse(),
                                     GetWareID().toInt());
    });
    connectGuarded(m_actions.aRepRez, &QAction::triggered, this,
                   [this] { Openers::get().ShowRepRez(GetWareID().toInt(), m_model.stockWarehouse()); });

    // The subcategory page comes first, as no category is chosen yet. restoreState must stay at
    // the end: it needs the splitters, the code box and the grids with their columns in place.
    pcCldObj->setCurrentWidget(tsCtg);
    restoreState();
}

TfWare::~TfWare() {
    // The timer's handler uses the model and the grids, so no load may start once the frame is
    // being taken down.
    Timer1.stop();
    try {
        // The child widgets still exist here, since QWidget deletes them only after this body, so
        // their sizes can be read. An exception leaving a destructor would end the program, hence
        // the catch.
        saveState();
    } catch (const std::exception&) {
        // Sizes and histories are a comfort; losing them must not stop the window closing.
    }
}

// The owner's class name separates the hosts: a frame in a window of class A stores under
// RegKeyPath()\A\TfWare and does not disturb the sizes kept for class B.
QString TfWare::registryKey() const {
    return RegKeyPath() + u'\\' + m_ownerClass + QStringLiteral("\\TfWare");
}

// Each size is applied only if it was stored, so a first run keeps the widgets' own proportions.
// The finder is hidden at this point, so its width is just remembered, and FinderWidth fits it to
// the space when it opens.
void TfWare::restoreState() {
    if (!m_ownerClass.isEmpty()) {
        ravel::RegistryKey reg;
        if (reg.openKey(registryKey(), false)) {
            if (reg.valueExists(QStringLiteral("TreeView1Width")))
                RestorePaneSize(spTree, 0, reg.readInteger(QStringLiteral("TreeView1Width")));
            if (reg.valueExists(QStringLiteral("RxDBGrid1Height")))
                RestorePaneSize(spStock, 1, reg.readInteger(QStringLiteral("RxDBGrid1Height")));
            if (reg.valueExists(QStringLiteral("fWareFinder1Width")))
                m_finderWidth = int(reg.readInteger(QStringLiteral("fWareFinder1Width")));
            QStringList history;
            LoadStrings(reg, history, QStringLiteral("WareValue"));
            edFilter->addItems(history);
            // Adding items to an empty combo box makes the first one current, which would put an
            // old code in the search field; -1 leaves the field empty.
            edFilter->setCurrentIndex(-1);
        }
    }
    // The grid layouts lie outside the owner check and their key has no class name, so frames in
    // different windows share them, even a frame without an owner.
    LoadGridLayout(grdList, RegKeyPath() + QStringLiteral("\\grdList"));
    LoadGridLayout(RxDBGrid1, RegKeyPath() + QStringLiteral("\\RxDBGrid1"));
}

void TfWare::saveState() {
    if (!m_ownerClass.isEmpty()) {
        ravel::RegistryKey reg;
        if (reg.openKey(registryKey(), true)) {
            // A frame never shown (a page of the catalogs window not opened this run) has no sizes of its
            // own, only a widget's default, which came back as a tree 100 px wide.
            if (m_shown) {
                reg.writeInteger(QStringLiteral("TreeView1Width"), fWareCtgTree1->width());
                reg.writeInteger(QStringLiteral("RxDBGrid1Height"), pnAmount->height());
                // A finder closed by the user gives the width saved when it was closed, or the one
                // restored at the start. isHidden tells whether the panel itself was hidden, so an
                // open finder still counts as open when the window around it is already closed.
                const int finderWidth = pnFind->isHidden() ? m_finderWidth : pnFind->width();
                // Zero means that no width is known, and the stored value is then left as it is.
                if (finderWidth > 0)
                    reg.writeInteger(QStringLiteral("fWareFinder1Width"), finderWidth);
            }
            // Only a frame that searched has a history of its own to write.
            if (FCodeSearched)
                SaveStrings(reg, FCodeHistory, QStringLiteral("WareValue"));
        }
    }
    SaveGridLayout(grdList, RegKeyPath() + QStringLiteral("\\grdList"));
    SaveGridLayout(RxDBGrid1, RegKeyPath() + QStringLiteral("\\RxDBGrid1"));
}

void TfWare::Init(const Value& ware, const Value& business, const Value& disabled) {
    // The model gets its scope before the tree is filled, so a node change raised by the filling
    // already finds the right business and warehouse.
    m_model.setScope(business, disabled, m_warehouse);
    fWareCtgTree1->Init(Value(), business, disabled);
    fWareCtgTree1->actions().aNew->setEnabled(!business.isNull() && business.toInt() >= 0);
    // Comes last because it selects the ware's category in the tree, which has to be filled by
    // then. A Null ware leaves the selection to the tree.
    LocateWare(ware);
}

void TfWare::InitWithWareHouse(const Value& ware, const Value& business, const Value& disabled,
                               const Value& warehouse) {
    // Must be set before Init, which hands m_warehouse to the model. It stays in force for later
    // calls of plain Init.
    m_warehouse = warehouse;
    Init(ware, business, disabled);
}

Value TfWare::GetCtgID() const {
    return m_model.category();
}

Value TfWare::GetWareID() const {
    return m_model.wareId();
}

QString TfWare::GetWareName() const {
    return m_model.wareName();
}

Value TfWare::GetBusiness() const {
    return fWareCtgTree1->GetBusiness();
}

// The category's own ChildCount decides, not the number of tree nodes. With 0 the ware page is
// shown and its wares are loaded; with 3, or for a node that is not a category, the subcategory
// page lists the node's children.
void TfWare::fWareCtgTree1TreeView1Change(QTreeWidgetItem* node) {
    const TDBObjectParented* c = TfWareCtgTree::categoryData(node);
    if (c && c->ChildCount == 0) {
        // Emptying the hidden list makes childCount return 0 and hasChildSelected false while
        // wares are shown.
        fTreeChItem1->ShowChildren(nullptr);
        pcCldObj->setCurrentWidget(tsWare);
        LoadWares(Value(), c->id);
    } else {
        // A ware can be created only where the ware list is shown; LoadWares enables the action
        // again according to the model.
        m_actions.aNewWare->setEnabled(false);
        pcCldObj->setCurrentWidget(tsCtg);
        fTreeChItem1->ShowChildren(node);
    }
}

// The locate value names the ware to stand on after the load: the id from a save, or Null when a
// category was just chosen. The permission to create is asked after the load, when the model
// already holds the new category.
void TfWare::LoadWares(const Value& locate, const Value& category) {
    m_model.loadWares(locate, category, GetBusiness());
    m_actions.aNewWare->setEnabled(m_model.canCreate());
    m_actions.aNewWareMM->setEnabled(m_model.canCreate());
}

// Returns false for a Null id, for a category the tree cannot select, and for a ware that is not
// in the loaded list.
bool TfWare::LocateWare(const Value& id) {
    if (id.isNull())
        return false;
    // Selecting the category raises the tree's change handling, which loads that category's wares.
    // The search below runs on that list, so the two steps cannot be swapped.
    if (!fWareCtgTree1->SelectCategory(m_model.categoryOf(id)))
        return false;
    return m_model.locate(id);
}

// The code goes into the history before the search, so one that finds nothing is kept as well. The
// history takes the text of the code box, not the argument, so callers should pass that same text.
bool TfWare::FindByCode(const QString& code) {
    AddComboHistory(edFilter, edFilter->currentText());
    // Rebuilt from the whole box, so saveState writes the restored codes together with the new
    // one.
    FCodeHistory.clear();
    for (int i = 0; i < edFilter->count(); ++i)
        FCodeHistory.append(edFilter->itemText(i));
    FCodeSearched = true;
    return LocateWare(Value(m_model.wareOfCode(code)));
}

void TfWare::SpeedButton12Click() {
    // A code of blanks counts as empty. The focus is set before the throw so the user can type at
    // once.
    if (edFilter->currentText().trimmed().isEmpty()) {
        edFilter->setFocus();
        throw ravel::Error(TxtNoCode);
    }
    // A name filter left over from earlier could hide the ware the code belongs to. clear()
    // signals no change when the field is already empty, so FilterEditChange is called directly to
    // bring the model in line in either case.
    FilterEdit->clear();
    FilterEditChange();
    if (!FindByCode(edFilter->currentText()))
        ravel::DialogService::show(ravel::MessageKind::Warning, QString(), TxtNothingFound,
                                   ravel::MessageButton::Ok);
}

void TfWare::edFilterEnter() {
    if (!FindByCode(edFilter->currentText()))
        ravel::DialogService::show(ravel::MessageKind::Warning, QString(), TxtNothingFound,
                                   ravel::MessageButton::Ok);
}

void TfWare::useAsChooser(std::function<void()> activated) {
    // findChildren searches all levels, so tool bars inside the tree or the finder are hidden too.
    // A bar added after this call would not be.
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->setVisible(false);
    grdList->setMultiSelect(true);
    m_activated = std::move(activated);
}

QVector<int> TfWare::selectedWareRows() const {
    return grdList->selectedRows();
}

bool TfWare::showsWares() const {
    return pcCldObj->currentWidget() == tsWare;
}

int TfWare::childCount() const {
    return fTreeChItem1->childCount();
}

bool TfWare::hasChildSelected() const {
    return fTreeChItem1->hasSelection();
}

QString TfWare::GetSelChildName() const {
    return fTreeChItem1->GetSelText();
}

Value TfWare::GetSelChildID() const {
    return fTreeChItem1->GetSelID();
}

Value TfWare::GetChildID(int index) const {
    return fTreeChItem1->GetItemID(index);
}

bool TfWare::gridHolds(const QWidget* widget) const {
    // The focus or the mouse is often in a child of the grid, such as its viewport, so descendants
    // count as the grid. nullptr gives false.
    return widget && (widget == grdList || grdList->isAncestorOf(widget));
}

void TfWare::loadGridLayout(const QString& key) {
    // The caller's key is an addition to the frame's own: the destructor still saves the current
    // layout under the shared grdList key.
    LoadGridLayout(grdList, key);
}

void TfWare::saveGridLayout(const QString& key) const {
    SaveGridLayout(grdList, key);
}

void TfWare::focusFilter() {
    FilterEdit->setFocus();
}

void TfWare::FilterEditChange() {
    m_model.setNameFilter(FilterEdit->text());
}

void TfWare::dsWaresListDataChange() {
    // Restarting drops a load that is still pending for the previous row. The actions and the
    // count below are cheap and follow at once, so only the stock lags behind.
    Timer1.stop();
    Timer1.start();
    m_actions.aDelWare->setEnabled(m_model.canDelete());
    m_actions.aPropWare->setEnabled(m_model.hasWares());
    m_actions.aGreedToExcel->setEnabled(m_model.hasWares());
    ShowStatus(m_model.countText(), 1, this);
}

void TfWare::LoadStock() {
    ravel::WaitCursor wait(Qt::BusyCursor);
    m_model.loadStock();
}

void TfWare::stockRowChange() {
    const Openers& openers = Openers::get();
    // The windows behind these actions are opened through Openers entries that may be unset, so a
    // stock row alone is not enough. The reserve details also need a row that has a reserve.
    m_actions.aReValWH->setEnabled(m_model.hasStock() && openers.ShowWizReValForm.isSet());
    m_actions.aMov->setEnabled(m_model.hasStock() && openers.ShowWareMovWH.isSet());
    m_actions.aRepRez->setEnabled(m_model.stockHasReserve() && openers.ShowRepRez.isSet());
}

void TfWare::FinderChosen(qint64 wareId, qint64 categoryId) {
    // As with the search by code, a remaining name filter could hide the chosen ware.
    FilterEdit->clear();
    FilterEditChange();
    // An id of 0 or less means the finder's choice was a category without a ware, so only the tree
    // moves.
    if (wareId <= 0)
        fWareCtgTree1->SelectCategory(Value(categoryId));
    else
        LocateWare(Value(wareId));
}

void TfWare::SpeedButton22Click() {
    // isHidden gives the panel's own state even while the frame itself is not on screen, where
    // isVisible would be false in any case.
    const bool show = pnFind->isHidden();
    // Read before hiding, while the panel still has the width the user gave it; FinderWidth and
    // saveState use it later.
    if (!show)
        m_finderWidth = pnFind->width();
    pnFind->setVisible(show);
    fWareFinder1->setVisible(show);
    if (!show)
        return;
    // Repeated at each opening because the business may have changed through Init since the last
    // time.
    InitWareFinder(*fWareFinder1, Value(), GetBusiness(),
                   [this](qint64 ware, qint64 ctg) { FinderChosen(ware, ctg); });
    const int findWidth = FinderWidth();
    // The list gets what the finder and the handle leave over. With 1000 px in all, a 5 px handle
    // and a finder of 300, the sizes are 695 and 300; a splitter too narrow for both gives the
    // list 0, not a negative size.
    spFind3->setSizes({std::max(0, spFind3->width() - spFind3->handleWidth() - findWidth), findWidth});
}

void TfWare::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing corrects the tree, so a width the user sets later survives hiding and
    // showing again. The flag also lets saveState write sizes.
    if (m_shown)
        return;
    m_shown = true;
    // A tree stored wider than half the frame (a smaller screen, an older layout) leaves no room for the
    // lists.
    const int half = spTree->width() / 2;
    // With 1200 px in all and a stored tree of 800, half is 600 and both sides get 600. If half is
    // below the tree's minimum width, the splitter could not honour it, so the sizes stay.
    if (spTree->sizes().value(0) > half && half >= fWareCtgTree1->minimumWidth())
        spTree->setSizes({half, spTree->width() - half});
}

int TfWare::FinderWidth() const {
    const int least = std::max(pnFind->minimumSizeHint().width(), fWareFinder1->minimumSizeHint().width());
    // The finder gets at most two thirds of the splitter, but its minimum wins: with a minimum of
    // 250 and a splitter of 300, the limit is 250, not 200.
    const int most = std::max(least, spFind3->width() * 2 / 3);
    // A remembered width below the minimum, including 0 for none, gives way to the size hint. With
    // a minimum of 250 and a limit of 600, a remembered 700 opens at 600 and a remembered 400
    // stays 400.
    const int wanted = m_finderWidth >= least ? m_finderWidth : std::max(least, pnFind->sizeHint().width());
    return std::min(wanted, most);
}

void TfWare::aNewWareExecute() {
    // -1 stands for a ware that has no id yet. The category is read before the dialog and used for
    // both the edit and the reload, so the new ware is looked for where it was created.
    qint64 id = -1;
    const Value ctg = GetCtgID();
    if (EditWare(ctg, id, GetBusiness()))
        LoadWares(Value(id), ctg);
}

void TfWare::aPropWareExecute() {
    qint64 id = GetWareID().toInt();
    // The list is reloaded after a successful edit, since the name or other shown columns may have
    // changed, and the cursor returns to the same ware. A cancelled edit leaves the list
    // untouched.
    if (EditWare(GetCtgID(), id, GetBusiness()))
        LoadWares(Value(id), m_model.category());
}

void TfWare::aNewWareMMExecute() {
    qint64 first = -1;
    // After a bulk creation the reloaded list stands on the ware whose id came back in first.
    if (ShowWareMemo(GetBusiness().toInt(), GetCtgID().toInt(), first))
        LoadWares(Value(first), m_model.category());
}

void TfWare::aDelWareExecute() {
    if (GetWareID().isNull())
        return;
    // The model's check comes before the question, so the user is not asked to confirm a deletion
    // that would then be refused.
    const ModelCheck check = m_model.checkDelete();
    if (!check.passed()) {
        ravel::DialogService::show(ravel::MessageKind::Error, check.caption, check.text,
                                   ravel::MessageButton::Ok);
        return;
    }
    // Any answer other than Yes, closing the box included, keeps the ware.
    if (ravel::DialogService::show(
            ravel::MessageKind::Confirmation, TxtConfirmDelete, QStringLiteral("Удалить?"),
            ravel::MessageButton::Yes | ravel::MessageButton::No) != ravel::MessageButton::Yes)
        return;
    m_model.deleteWare();
}

void TfWare::aRefresheWareExecute() {
    LoadWares(Value(-1), m_model.category());
}

void TfWare::aGreedToExcelExecute() {
    // Disables the whole frame until the function ends, so the list cannot be changed while its
    // rows are being exported.
    ravel::DisabledWidgets off({this});
    m_actions.aGreedToExcel->setEnabled(false);
    // The export runs before control returns to the event loop, so the disabled look has to be
    // painted now.
    repaint();
    ravel::ExportRxGridToExcel(*grdList, fWareCtgTree1->GetCategoryName());
    m_actions.aGreedToExcel->setEnabled(true);
}

#include "moc_TfWare.cpp"
