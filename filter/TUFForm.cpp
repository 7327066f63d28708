/*
 * Builds the universal filter's window and passes the user's actions to UFFormModel, which holds
 * the conditions, groups, aggregates and found rows. A slot typically asks the user, calls the
 * model, and then redraws through showConditions() or renews the buttons through updateActions().
 * find() takes one of two ways: a grouped filter fills the tree, whose nodes can call
 * RunSearch(true) for their rows, and an ungrouped one goes straight to the rows. ShowUFForm()
 * creates, loads and shows the window, which deletes itself when closed.
 */
#include "filter/TUFForm.h"

#include "archive/frame/TfArc.h"
#include "core/input/TPrgForm.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/KeptPlacement.h"
#include "filter/TFltPropSelector.h"
#include "filter/TfFltList.h"
#include "filter/TfFltTree.h"
#include "filter/TfShowFlt.h"
#include "filter/model/UFFormModel.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileDialogLook.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::DialogService;
using ravel::GuardedApplication;
using ravel::MessageButton;
using ravel::MessageKind;
using ravel::Value;

namespace {

// The value names shared by readSizes() and writeSizes(); sizes already stored are found by these
// spellings.
const QString ufFormPanel1Height = QStringLiteral("Panel1Height");
const QString ufFormBox3Width = QStringLiteral("GroupBox3Width");
const QString ufFormBox4Width = QStringLiteral("GroupBox4Width");

// Holds the pane sizes only. The window's own placement is kept under another path, given to
// KeptPlacement in the constructor.
QString ufFormKey() {
    return RegKeyPath() + QStringLiteral("\\TUFForm");
}

QAction* ufFormAction(QObject* owner, const char* name, const QString& caption) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    return a;
}

QToolBar* ufFormBar(QWidget* parent, const char* name, const QList<QAction*>& actions) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions(actions);
    return bar;
}

QGroupBox* ufFormBox(QWidget* parent, const char* name, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

ravel::DataGridColumn ufFormColumn(const char* field, const QString& title, bool readOnly = true) {
    ravel::DataGridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = title;
    c.readOnly = readOnly;
    return c;
}

// "No" is the default button, and any answer but "Yes" counts as a refusal, so a stray Enter
// deletes nothing.
bool ufFormAskDelete(QWidget* parent, const QString& text) {
    return DialogService::show(MessageKind::Warning, ufformtext::DeleteCaption, text,
                               MessageButton::Yes | MessageButton::No, MessageButton::No,
                               parent) == MessageButton::Yes;
}

// The kinds of a condition set's edit, as the model names them.
enum UFSetCommand { UFSetNew, UFSetCopy, UFSetProperties };

} // namespace

// The order of the steps matters. The model is made first because buildLayout() binds the grids to
// its datasets, the actions come before the toolbars that take them, and the splitters have to
// exist before readSizes() sets them.
TUFForm::TUFForm(ravel::ServerConnection& connection, int univ, qint64 userId)
    : QWidget(nullptr, Qt::Window), m_model(std::make_unique<UFFormModel>(connection, univ, userId)),
      m_connection(connection) {
    setObjectName(QStringLiteral("UFForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ufformtext::NewCaption);
    buildActions();
    buildLayout();
    readSizes();
    m_placement = std::make_unique<KeptPlacement>(this, QStringLiteral("\\SOFTWARE\\QD\\Krvx2\\UFForm"));
    // Asked by the result tree for the rows behind a node: a search narrowed by that node's
    // conditions.
    fFltTree1->OnGetArc = [this] { RunSearch(true); };
    PageControl1->setCurrentWidget(tsCond);
    // There is nothing to show until a search has been tried; RunSearch() and treeSearch() enable
    // the page.
    PageControl1->setTabEnabled(PageControl1->indexOf(tsResult), false);
    // The selector may have chosen a business already (the only one, or the archive's).
    m_model->SetBusiness(fBsnSelector1->GetID_Bsn().toInt());
    // Connected after the starting business has gone to the model, so the first value does not
    // pass through businessChanged().
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TUFForm::businessChanged);
    showConditions();
}

// Members are destroyed before the QWidget base deletes the child widgets, so without the calls
// below the grids would for a moment point into a model already gone. The sizes are written first,
// while the panes still exist.
TUFForm::~TUFForm() {
    writeSizes();
    // The grids and the archive frame show the model's datasets: they let go of them before the model goes.
    grdGrp->setDataSet(nullptr);
    grdAggs->setDataSet(nullptr);
    fFltTree1->arc()->SetDataSet(nullptr);
}

// Several actions share a caption, such as the four named "Удалить", so the object name is what
// tells them apart. The actions are created before their signals are connected, and the toolbars
// receive them later in buildLayout().
void TUFForm::buildActions() {
    Actions& a = m_actions;
    a.aFind = ufFormAction(this, "aFind", QStringLiteral("Найти"));
    a.aLoad = ufFormAction(this, "aLoad", QStringLiteral("Загрузить фильтр"));
    a.aLoad->setToolTip(a.aLoad->text());
    a.aSave = ufFormAction(this, "aSave", QStringLiteral("Сохранить фильтр"));
    a.aSave->setToolTip(a.aSave->text());
    a.aEditGeneral = ufFormAction(this, "aEditGeneral", QStringLiteral("Изменить"));
    a.aClearGeneral = ufFormAction(this, "aClearGeneral", QStringLiteral("Очистить"));
    a.aAddGrp = ufFormAction(this, "aAddGrp", QStringLiteral("Добавить"));
    a.aDelGrp = ufFormAction(this, "aDelGrp", QStringLiteral("Удалить"));
    a.aGrpUp = ufFormAction(this, "aGrpUp", QStringLiteral("Вверх"));
    a.aGrpDown = ufFormAction(this, "aGrpDown", QStringLiteral("Вниз"));
    a.aAddAgg = ufFormAction(this, "aAddAgg", QStringLiteral("Добавить"));
    a.aDelAgg = ufFormAction(this, "aDelAgg", QStringLiteral("Удалить"));
    a.aNewCond = ufFormAction(this, "aNewCond", QStringLiteral("Новый"));
    a.aEditCond = ufFormAction(this, "aEditCond", QStringLiteral("Свойства"));
    a.aCopyCond = ufFormAction(this, "aCopyCond", QStringLiteral("Копировать"));
    a.aDelCond = ufFormAction(this, "aDelCond", QStringLiteral("Удалить"));

    connectGuarded(a.aFind, &QAction::triggered, this, &TUFForm::find);
    connectGuarded(a.aLoad, &QAction::triggered, this, &TUFForm::loadFromFile);
    connectGuarded(a.aSave, &QAction::triggered, this, &TUFForm::saveToFile);
    connectGuarded(a.aEditGeneral, &QAction::triggered, this, &TUFForm::editGeneral);
    connectGuarded(a.aClearGeneral, &QAction::triggered, this, &TUFForm::clearGeneral);
    connectGuarded(a.aAddGrp, &QAction::triggered, this, &TUFForm::addGroup);
    connectGuarded(a.aDelGrp, &QAction::triggered, this, &TUFForm::deleteGroup);
    // The second argument is the direction, -1 up and 1 down. updateActions() follows because a
    // moved group may now stand at an end of the list, where one of the two buttons has to be off.
    connectGuarded(a.aGrpUp, &QAction::triggered, this, [this] {
        m_model->MoveGroup(currentRow(grdGrp), -1);
        updateActions();
    });
    connectGuarded(a.aGrpDown, &QAction::triggered, this, [this] {
        m_model->MoveGroup(currentRow(grdGrp), 1);
        updateActions();
    });
    connectGuarded(a.aAddAgg, &QAction::triggered, this, &TUFForm::addAgg);
    connectGuarded(a.aDelAgg, &QAction::triggered, this, &TUFForm::deleteAgg);
    // New, copy and properties share one slot and differ only in the kind passed.
    connectGuarded(a.aNewCond, &QAction::triggered, this, [this] { editSet(UFSetNew); });
    connectGuarded(a.aCopyCond, &QAction::triggered, this, [this] { editSet(UFSetCopy); });
    connectGuarded(a.aEditCond, &QAction::triggered, this, [this] { editSet(UFSetProperties); });
    connectGuarded(a.aDelCond, &QAction::triggered, this, &TUFForm::deleteSet);
}

// Nests the condition page from the inside out: groups and aggregates share AggSplitter, which
// shares BoxSplitter with the general conditions, and that lies above the condition sets in
// Panel1Splitter. The result page holds the tree frame alone. The model's signals are connected
// last, when every widget updateActions() touches exists.
void TUFForm::buildLayout() {
    const Actions& a = m_actions;
    auto* top = new QWidget(this);
    edName = new QLineEdit(top);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 4, 4, 0);
    topLayout->addWidget(new QLabel(QStringLiteral("Название"), top));
    topLayout->addWidget(edName, 1);
    fBsnSelector1 = new TfBsnSelector(top);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    topLayout->addWidget(fBsnSelector1, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsCond = new QWidget(PageControl1);
    tsCond->setObjectName(QStringLiteral("tsCond"));
    tsResult = new QWidget(PageControl1);
    tsResult->setObjectName(QStringLiteral("tsResult"));
    PageControl1->addTab(tsCond, QStringLiteral("Условия"));
    PageControl1->addTab(tsResult, QStringLiteral("Результат"));

    ToolBar1 = ufFormBar(tsCond, "ToolBar1", {a.aFind, a.aLoad, a.aSave});

    // The general conditions: one cell of their descriptions.
    GroupBox3 = ufFormBox(tsCond, "GroupBox3", QStringLiteral("Общие условия: "));
    grdGeneral = new QTableWidget(1, 1, GroupBox3);
    grdGeneral->setObjectName(QStringLiteral("grdGeneral"));
    grdGeneral->horizontalHeader()->hide();
    grdGeneral->verticalHeader()->hide();
    grdGeneral->horizontalHeader()->setStretchLastSection(true);
    // The single row fills the height of the box, so the cell looks like a text area.
    grdGeneral->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdGeneral->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdGeneral->setWordWrap(true);
    auto* generalCell = new QTableWidgetItem;
    generalCell->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    grdGeneral->setItem(0, 0, generalCell);
    connectGuarded(grdGeneral, &QTableWidget::cellDoubleClicked, this,
                   [this] { m_actions.aEditGeneral->trigger(); });
    auto* box3 = new QVBoxLayout(GroupBox3);
    box3->addWidget(ufFormBar(GroupBox3, "ToolBarGeneral", {a.aEditGeneral, a.aClearGeneral}));
    box3->addWidget(grdGeneral, 1);

    GroupBox2 = ufFormBox(tsCond, "GroupBox2", QStringLiteral("Группировка: "));
    grdGrp = new ravel::DataGrid(GroupBox2);
    grdGrp->setObjectName(QStringLiteral("grdGrp"));
    grdGrp->setReadOnly(true);
    // The grid shows the model's own dataset, so added, moved and deleted groups need no copying
    // into it; the destructor has to unbind it.
    grdGrp->setDataSet(&m_model->Groups());
    grdGrp->setColumns({ufFormColumn("GrpText", QStringLiteral("Параметр"))});
    auto* box2 = new QVBoxLayout(GroupBox2);
    box2->addWidget(ufFormBar(GroupBox2, "ToolBarGrp", {a.aAddGrp, a.aDelGrp, a.aGrpUp, a.aGrpDown}));
    box2->addWidget(grdGrp, 1);

    GroupBox4 = ufFormBox(tsCond, "GroupBox4", QStringLiteral("Агрегаты: "));
    grdAggs = new ravel::DataGrid(GroupBox4);
    grdAggs->setObjectName(QStringLiteral("grdAggs"));
    grdAggs->setReadOnly(true);
    grdAggs->setDataSet(&m_model->Aggs());
    grdAggs->setColumns({ufFormColumn("AggText", QStringLiteral("Параметр")),
                         ufFormColumn("CondName", QStringLiteral("Функция"))});
    cbAggFunc = new QComboBox(GroupBox4);
    cbAggFunc->setObjectName(QStringLiteral("cbAggFunc"));
    // activated is raised by the user's choice alone. fillAggFunctions() clears and refills the
    // box from code, and a signal raised by that would write a function back into the model while
    // the list is being built.
    connectGuarded(cbAggFunc, &QComboBox::activated, this, &TUFForm::aggFunctionChosen);
    auto* box4 = new QVBoxLayout(GroupBox4);
    auto* aggBar = new QHBoxLayout;
    aggBar->addWidget(ufFormBar(GroupBox4, "ToolBarAggs", {a.aAddAgg, a.aDelAgg}));
    aggBar->addWidget(new QLabel(QStringLiteral("Функция"), GroupBox4));
    aggBar->addWidget(cbAggFunc, 1);
    box4->addLayout(aggBar);
    box4->addWidget(grdAggs, 1);

    // The general conditions' and the aggregates' widths are kept apart, one splitter each.
    AggSplitter = new QSplitter(Qt::Horizontal, tsCond);
    AggSplitter->setObjectName(QStringLiteral("AggSplitter"));
    AggSplitter->addWidget(GroupBox2);
    AggSplitter->addWidget(GroupBox4);
    // Extra width goes to the groups, so the aggregates keep the width that is stored for them.
    AggSplitter->setStretchFactor(0, 1);
    BoxSplitter = new QSplitter(Qt::Horizontal, tsCond);
    BoxSplitter->setObjectName(QStringLiteral("BoxSplitter"));
    BoxSplitter->addWidget(GroupBox3);
    BoxSplitter->addWidget(AggSplitter);
    // Extra width goes to the right part, and the general conditions keep their stored width.
    BoxSplitter->setStretchFactor(1, 1);
    // Another name for the same splitter: the stored Panel1Height is the height of this whole
    // upper row.
    Panel1 = BoxSplitter;

    GroupBox1 = ufFormBox(tsCond, "GroupBox1", QStringLiteral("Дополнительные условия: "));
    grdSets = new QTableWidget(0, 2, GroupBox1);
    grdSets->setObjectName(QStringLiteral("grdSets"));
    grdSets->setHorizontalHeaderLabels({QString(), QStringLiteral("Условия")});
    grdSets->verticalHeader()->hide();
    grdSets->horizontalHeader()->setStretchLastSection(true);
    grdSets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSets->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSets->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSets->setWordWrap(true);
    // A double click obeys the same condition as the button.
    connectGuarded(grdSets, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_actions.aEditCond->isEnabled())
            m_actions.aEditCond->trigger();
    });
    // Also raised while showConditions() rebuilds the rows, so updateActions() has to cope with a
    // grid that is only partly filled.
    connectGuarded(grdSets, &QTableWidget::currentCellChanged, this, &TUFForm::updateActions);
    auto* box1 = new QVBoxLayout(GroupBox1);
    box1->addWidget(ufFormBar(GroupBox1, "ToolBarSets", {a.aNewCond, a.aEditCond, a.aCopyCond, a.aDelCond}));
    box1->addWidget(grdSets, 1);

    Panel1Splitter = new QSplitter(Qt::Vertical, tsCond);
    Panel1Splitter->setObjectName(QStringLiteral("Panel1Splitter"));
    Panel1Splitter->addWidget(Panel1);
    Panel1Splitter->addWidget(GroupBox1);
    auto* condLayout = new QVBoxLayout(tsCond);
    condLayout->setContentsMargins(0, 0, 0, 0);
    condLayout->addWidget(ToolBar1);
    condLayout->addWidget(Panel1Splitter, 1);

    fFltTree1 = new TfFltTree(tsResult);
    auto* resultLayout = new QVBoxLayout(tsResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(fFltTree1);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connectGuarded(btnSave, &QPushButton::clicked, this, &TUFForm::SaveFilter);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(900, 640);

    // A move within a grid changes which buttons and functions apply, and a reset may change the
    // rows without a move, so both signals lead to updateActions().
    connectGuarded(&m_model->Groups(), &ravel::ClientDataSet::currentChanged, this, &TUFForm::updateActions);
    connectGuarded(&m_model->Aggs(), &ravel::ClientDataSet::currentChanged, this, &TUFForm::updateActions);
    connectGuarded(&m_model->Groups(), &ravel::ClientDataSet::dataReset, this, &TUFForm::updateActions);
    connectGuarded(&m_model->Aggs(), &ravel::ClientDataSet::dataReset, this, &TUFForm::updateActions);
}

// Each size is optional: a missing value leaves that pane as the layout made it, and the others
// are still restored.
void TUFForm::readSizes() {
    try {
        ravel::RegistryKey key(ufFormKey(), false);
        if (!key.isOpen())
            return;
        if (key.valueExists(ufFormPanel1Height))
            RestorePaneSize(Panel1Splitter, 0, key.readInteger(ufFormPanel1Height));
        if (key.valueExists(ufFormBox3Width))
            RestorePaneSize(BoxSplitter, 0, key.readInteger(ufFormBox3Width));
        // The aggregates are the second pane of their splitter, hence index 1; the other two sizes
        // belong to first panes.
        if (key.valueExists(ufFormBox4Width))
            RestorePaneSize(AggSplitter, 1, key.readInteger(ufFormBox4Width));
    } catch (...) {
        // Sizes that cannot be read leave the defaults.
    }
}

// Called from the destructor, so no exception may leave it.
void TUFForm::writeSizes() {
    try {
        ravel::RegistryKey key(ufFormKey(), true);
        key.writeInteger(ufFormPanel1Height, Panel1->height());
        key.writeInteger(ufFormBox3Width, GroupBox3->width());
        key.writeInteger(ufFormBox4Width, GroupBox4->width());
        key.closeKey();
    } catch (...) {
        // The sizes are a convenience: a store that cannot be written costs nothing else.
    }
}

// Opens a filter, or a new one for -1, and brings the widgets in line with the model. An error
// from the model passes to the caller, before ShowUFForm() has shown the window.
void TUFForm::Load(qint64 filterId, bool copy) {
    m_model->Open(filterId, copy);
    setWindowTitle(m_model->Caption());
    edName->setText(filterId == -1 ? QString() : m_model->filter().FilterName);
    // The business goes one way or the other: a filter that has one sets the selector, and a
    // filter without one takes what the selector offers.
    if (m_model->HasBusiness())
        fBsnSelector1->SetID_Bsn(Value(m_model->Business()));
    else
        m_model->SetBusiness(fBsnSelector1->GetID_Bsn().toInt());
    // The archive frame takes Null for no business, as in the other places that set it.
    fFltTree1->arc()->SetBusiness(m_model->HasBusiness() ? Value(m_model->Business()) : Value());
    showConditions();
}

// The gate for editing conditions: without a business it explains why and answers false, so
// callers simply return.
bool TUFForm::businessChosen() {
    if (m_model->HasBusiness())
        return true;
    DialogService::show(MessageKind::Warning, ufformtext::ChooseBusiness, ufformtext::NoBusiness,
                        MessageButton::Ok, MessageButton::Ok, this);
    return false;
}

void TUFForm::businessChanged() {
    try {
        ravel::WaitCursor wait;
        // A false answer leaves the archive frame and the condition lists untouched.
        if (!m_model->SetBusiness(fBsnSelector1->GetID_Bsn().toInt()))
            return;
    } catch (const ravel::Error&) {
        GuardedApplication::reportCurrentException(this);
    }
    // Reached after a reported error too, so that the window shows the business the model really
    // holds.
    fFltTree1->arc()->SetBusiness(m_model->HasBusiness() ? Value(m_model->Business()) : Value());
    showConditions();
}

void TUFForm::editGeneral() {
    if (!businessChosen())
        return;
    try {
        // The dialog edits an object supplied by the model, and the result counts only once
        // AcceptGeneral() is called, which needs a true answer from the dialog.
        TTaskMasterClass& edit = m_model->BeginGeneral();
        if (ShowFilterConditions(m_connection, m_model->univ(), static_cast<int>(m_model->Business()),
                                 m_selectObject, this, edit))
            m_model->AcceptGeneral();
    } catch (const ravel::Error&) {
        GuardedApplication::reportCurrentException(this);
    }
    // Redraws whatever the outcome, including after an error.
    showConditions();
}

void TUFForm::clearGeneral() {
    if (!ufFormAskDelete(this, ufformtext::DeleteConditions))
        return;
    m_model->ClearGeneral();
    showConditions();
}

// Runs one edit of a condition set as a begin that ends in an accept or a cancel. A kind other
// than new or copy is taken as properties.
void TUFForm::editSet(int kind) {
    if (!businessChosen())
        return;
    const UFFormModel::SetEdit edit = kind == UFSetNew    ? UFFormModel::SetEdit::New
                                      : kind == UFSetCopy ? UFFormModel::SetEdit::Copy
                                                          : UFFormModel::SetEdit::Properties;
    try {
        // The current row says which set is copied or edited; it is -1 when there are no sets.
        TTaskMasterClass& task = m_model->BeginSet(edit, setRow());
        if (ShowFilterConditions(m_connection, m_model->univ(), static_cast<int>(m_model->Business()),
                                 m_selectObject, this, task))
            m_model->AcceptSet();
        else
            m_model->CancelSet();
    } catch (const ravel::Error&) {
        // Ends the edit on an error as well. BeginSet() may be the call that failed, so
        // CancelSet() has to bear being called without a begun edit.
        m_model->CancelSet();
        GuardedApplication::reportCurrentException(this);
    }
    // Properties stay on their row, while a new set or a copy is looked for at the end: with three
    // sets before and four after, row 3 is selected. A cancelled addition thus selects the last
    // existing set.
    const int row = edit == UFFormModel::SetEdit::Properties ? setRow() : m_model->SetCount() - 1;
    showConditions();
    // With no sets the row is -1 and there is nothing to select.
    if (row >= 0 && row < grdSets->rowCount())
        grdSets->setCurrentCell(row, 1);
}

void TUFForm::deleteSet() {
    const int row = setRow();
    // The row is tested first, so no question is asked when there is no set.
    if (row < 0 || !ufFormAskDelete(this, ufformtext::DeleteConditions))
        return;
    m_model->DeleteSet(row);
    showConditions();
}

// A group may be an object or a property of any of the four kinds. No business is required here:
// the selector then receives Null.
void TUFForm::addGroup() {
    Value obj;
    Value prop;
    Value rel;
    int type = 0;
    const Value business = m_model->HasBusiness() ? Value(m_model->Business()) : Value();
    if (!SelectFltProp(m_connection, m_model->univ(), business, this, obj, prop, rel, type, true, true, true,
                       true))
        return;
    // A false answer means the group is already in the list; the user is told and the list stays
    // as it was.
    if (!m_model->AddGroup(rel, obj, prop))
        DialogService::show(MessageKind::Warning, ufformtext::GroupTwiceCaption, ufformtext::GroupTwice,
                            MessageButton::Ok, MessageButton::Ok, this);
    updateActions();
}

void TUFForm::deleteGroup() {
    const int row = currentRow(grdGrp);
    if (row < 0)
        return;
    // Read from the current record, the same one row was computed from, so the question names the
    // group that is deleted.
    const QString text = m_model->Groups().fieldByName(QStringLiteral("GrpText"))->asString();
    if (!ufFormAskDelete(this, ufformtext::DeleteParam.arg(text)))
        return;
    m_model->DeleteGroup(row);
    updateActions();
}

void TUFForm::addAgg() {
    Value obj;
    Value prop;
    Value rel;
    int type = 0;
    const Value business = m_model->HasBusiness() ? Value(m_model->Business()) : Value();
    // Aggregates accept numbers and dates only, so strings and objects are switched off in the
    // selector.
    if (!SelectFltProp(m_connection, m_model->univ(), business, this, obj, prop, rel, type, true, true, false,
                       false))
        return;
    // Takes the relation, the property and its type code; the object id the selector also returns
    // is not used.
    m_model->AddAgg(rel, prop, type);
    updateActions();
}

void TUFForm::deleteAgg() {
    const int row = currentRow(grdAggs);
    if (row < 0)
        return;
    const QString text = m_model->Aggs().fieldByName(QStringLiteral("AggText"))->asString();
    if (!ufFormAskDelete(this, ufformtext::DeleteParam.arg(text)))
        return;
    m_model->DeleteAgg(row);
    updateActions();
}

// The function's code is taken from the item's data, not from its position, because the offered
// list differs by aggregate.
void TUFForm::aggFunctionChosen(int index) {
    const int row = currentRow(grdAggs);
    if (row < 0 || index < 0)
        return;
    m_model->SetAggCode(row, cbAggFunc->itemData(index).toInt());
    updateActions();
}

// Old rows are closed before the new search, so they cannot pass for its result. The tree is shown
// only when there are groups to fill it.
void TUFForm::find() {
    fFltTree1->arc()->SetBusiness(m_model->HasBusiness() ? Value(m_model->Business()) : Value());
    m_model->Data().close();
    fFltTree1->SetTreeVisible(m_model->Grouped());
    if (m_model->Grouped())
        treeSearch();
    else
        RunSearch(false);
}

// Fetches rows into the archive frame: the whole filter's, or with drillDown those of the tree's
// current node. It checks the business itself because the tree calls it without passing through
// find().
void TUFForm::RunSearch(bool drillDown) {
    if (!m_model->HasBusiness()) {
        DialogService::error(ufformtext::NoBusiness, {}, this);
        return;
    }
    {
        ravel::WaitCursor wait;
        // Keeps a second search from being started while this one runs; both ways out below enable
        // it again.
        m_actions.aFind->setEnabled(false);
        try {
            {
                // The server cannot be interrupted once asked: the window says what it waits for.
                PrgFormCloser closer;
                // Empty extra conditions mean the whole filter. The callback lets the model open
                // the progress window when it turns to fetching.
                m_model->RunSearch(drillDown ? fFltTree1->NodeConditions()
                                             : QVector<UniverseFilterUnit2::TFltField>{},
                                   [this] { ShowPrgForm(this, -1, 0, ufformtext::Fetching); });
                ShowPrgForm(this, -1, 0, ufformtext::Formatting);
                // Bound after the search has returned, so the frame takes up the finished rows.
                fFltTree1->arc()->SetDataSet(&m_model->Data());
            }
            PageControl1->setTabEnabled(PageControl1->indexOf(tsResult), true);
            PageControl1->setCurrentWidget(tsResult);
        } catch (const ravel::Error&) {
            m_actions.aFind->setEnabled(true);
            // The page opens after a failure too, but the user is left on the current one. The
            // progress window is already closed here, as its closer went out of scope before the
            // handler, so it does not cover the message.
            PageControl1->setTabEnabled(PageControl1->indexOf(tsResult), true);
            GuardedApplication::reportCurrentException(this);
            return;
        }
        m_actions.aFind->setEnabled(true);
    }
}

// Fills the tree with the grouped totals; rows are fetched later, when a node asks for them
// through OnGetArc.
void TUFForm::treeSearch() {
    if (!m_model->HasBusiness()) {
        DialogService::error(ufformtext::NoBusiness, {}, this);
        return;
    }
    try {
        ravel::WaitCursor wait;
        UFFormModel::TreeResult result;
        PrgFormCloser closer;
        // The first callback reports which condition set is being built out of how many, the
        // second that the server is now being waited for.
        result = m_model->TreeSearch(
            [this](int set, int count) { ShowPrgForm(this, -1, 0, ufformtext::Building, set, count); },
            [this] { ShowPrgForm(this, -1, 0, ufformtext::Fetching); });
        ShowPrgForm(this, -1, 0, ufformtext::Formatting);
        // The tree needs the groups and the aggregate codes and captions along with the rows to
        // label its levels and columns.
        fFltTree1->ShowResult(result.rows, result.groups, result.aggCodes, result.aggCaptions);
        PageControl1->setTabEnabled(PageControl1->indexOf(tsResult), true);
        PageControl1->setCurrentWidget(tsResult);
    } catch (const ravel::Error&) {
        PageControl1->setTabEnabled(PageControl1->indexOf(tsResult), true);
        GuardedApplication::reportCurrentException(this);
    }
}

// Saves under the name in the edit and answers true only when the filter was stored. closeEvent()
// relies on that answer to decide whether the window may go.
bool TUFForm::SaveFilter() {
    UFSaveResult result = UFSaveResult::Failed;
    {
        // The wait cursor ends with this block, before any message box appears.
        ravel::WaitCursor wait;
        result = m_model->Save(edName->text());
    }
    switch (result) {
    case UFSaveResult::Saved:
        // Tells the window set by SetNotifyWindow() which filter was saved, by its id.
        ravel::postWindowMessage(m_notify, WM_FLT_SAVED, m_model->filter().FilterID, 0);
        return true;
    case UFSaveResult::NoBusiness:
        DialogService::error(ufsavetext::NoBusiness, {}, this);
        return false;
    case UFSaveResult::NoName:
        DialogService::show(MessageKind::Error, ufsavetext::NotComplete, ufsavetext::NoName,
                            MessageButton::Ok, MessageButton::Ok, this);
        // Puts the user where the missing name is to be typed.
        edName->setFocus();
        return false;
    case UFSaveResult::NoConditions:
        DialogService::show(MessageKind::Error, ufsavetext::NotComplete, ufsavetext::NoConditions,
                            MessageButton::Ok, MessageButton::Ok, this);
        return false;
    case UFSaveResult::Failed:
        // Logged and worded as every other error; the box is the window's plain one.
        GuardedApplication::reportException(m_model->SaveFailure(), [this](const QString& text) {
            DialogService::error(text, {}, this);
        });
        return false;
    }
    return false;
}

void TUFForm::saveToFile() {
    QFileDialog dialog(this, m_actions.aSave->text(), QString(), ufformtext::FileFilter);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    ravel::FileDialogLook::apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the typed name has no extension: "report" becomes "report.fds".
    dialog.setDefaultSuffix(QStringLiteral("fds"));
    if (ravel::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        m_model->SaveToFile(dialog.selectedFiles().first());
    } catch (const ravel::Error&) {
        GuardedApplication::reportCurrentException(this);
    }
}

void TUFForm::loadFromFile() {
    QFileDialog dialog(this, m_actions.aLoad->text(), QString(), ufformtext::FileFilter);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    ravel::FileDialogLook::apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("fds"));
    if (ravel::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        ravel::WaitCursor wait;
        // Only a true answer moves the business over to the selector and the archive frame;
        // otherwise both stay as they are.
        if (m_model->LoadFromFile(dialog.selectedFiles().first())) {
            fBsnSelector1->SetID_Bsn(m_model->HasBusiness() ? Value(m_model->Business()) : Value());
            fFltTree1->arc()->SetBusiness(m_model->HasBusiness() ? Value(m_model->Business()) : Value());
        }
    } catch (const ravel::Error&) {
        GuardedApplication::reportCurrentException(this);
    }
    // Runs after an error as well, so the lists show what the model holds now.
    showConditions();
}

// The general cell and the sets' grid from the model, rows as high as their wrapped texts.
void TUFForm::showConditions() {
    const QString general = m_model->GeneralText();
    grdGeneral->item(0, 0)->setText(general);
    // The cell grows with its wrapped descriptions.
    const int width = qMax(60, grdGeneral->viewport()->width() - 5);
    // The huge height stands for no limit, so the text wraps by width alone and the result tells
    // how high it is.
    const QRect wrapped =
        grdGeneral->fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, general);
    // For a text 48 high and a frame of 1 the minimum is 48 + 5 + 2 = 55.
    grdGeneral->setMinimumHeight(wrapped.height() + 5 + 2 * grdGeneral->frameWidth());
    const QStringList& texts = m_model->SetTexts();
    // Remembered before the row count changes, since removing rows can move the current one.
    const int current = setRow();
    grdSets->setRowCount(static_cast<int>(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        // The table owns its items and deletes the ones replaced. Sets are numbered from 1 for the
        // user but from 0 in the model.
        grdSets->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        grdSets->setItem(i, 1, new QTableWidgetItem(texts[i]));
    }
    grdSets->horizontalHeader()->setVisible(!texts.isEmpty());
    grdSets->resizeColumnToContents(0);
    grdSets->resizeRowsToContents();
    // Keeps the selection inside the new list: row 2 becomes 1 when three sets shrink to two, and
    // -1 becomes 0.
    if (!texts.isEmpty())
        grdSets->setCurrentCell(qBound(0, current, static_cast<int>(texts.size()) - 1), 1);
    updateActions();
}

// The current set, counted from 0, or -1 for an empty grid or no selection.
int TUFForm::setRow() const {
    return grdSets->rowCount() > 0 ? grdSets->currentRow() : -1;
}

// Turns the dataset's record number, counted from 1, into the model's row, counted from 0: the
// first record gives 0. A closed or empty dataset gives -1. A grid other than the groups' is taken
// as the aggregates'.
int TUFForm::currentRow(ravel::DataGrid* grid) const {
    ravel::ClientDataSet* ds = grid == grdGrp ? &m_model->Groups() : &m_model->Aggs();
    return ds->active() && !ds->isEmpty() ? ds->recNo() - 1 : -1;
}

// Rebuilds the function list for the current aggregate from the codes the model offers for it,
// keeps each code as item data and selects the one now set. Without a current aggregate the box
// stays empty.
void TUFForm::fillAggFunctions() {
    cbAggFunc->clear();
    const int row = currentRow(grdAggs);
    if (row < 0)
        return;
    const Value code = m_model->Aggs().fieldByName(QStringLiteral("AggCode"))->value();
    for (int c : m_model->AggCodesOffered(row)) {
        cbAggFunc->addItem(UFFormModel::AggName(c), c);
        if (!code.isNull() && code.toInt() == c)
            cbAggFunc->setCurrentIndex(cbAggFunc->count() - 1);
    }
}

// Derives every button's state from the model and the current rows, so it can be called after any
// change and in any order.
void TUFForm::updateActions() {
    const Actions& a = m_actions;
    const int sets = m_model->SetCount();
    a.aNewCond->setEnabled(m_model->CanAddSet());
    a.aCopyCond->setEnabled(sets > 0);
    a.aEditCond->setEnabled(sets > 0);
    a.aDelCond->setEnabled(sets > 0);
    const int groups = m_model->Groups().recordCount();
    const int grp = currentRow(grdGrp);
    a.aDelGrp->setEnabled(groups > 0);
    // Of three groups, the first can only go down, the middle one both ways and the last only up.
    a.aGrpUp->setEnabled(grp > 0);
    a.aGrpDown->setEnabled(grp >= 0 && grp < groups - 1);
    a.aDelAgg->setEnabled(m_model->Aggs().recordCount() > 0);
    // The offered functions belong to the current aggregate, so they are renewed along with the
    // buttons; an empty list disables the box.
    fillAggFunctions();
    cbAggFunc->setEnabled(cbAggFunc->count() > 0);
}

// The name is passed in because it lives in the edit until a save.
bool TUFForm::holdsUnsavedWork() {
    return m_model->CloseNeedsQuestion(edName->text());
}

void TUFForm::closeEvent(QCloseEvent* event) {
    if (!holdsUnsavedWork()) {
        event->accept();
        return;
    }
    const MessageButton answer = DialogService::show(
        MessageKind::Confirmation, ufformtext::SaveAskCaption, ufformtext::SaveAsk,
        MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, this);
    // "Yes" closes the window only if the save succeeded; a missing name or a failure keeps it
    // open with the user's work. "Cancel" keeps it open as well.
    if (answer == MessageButton::No || (answer == MessageButton::Yes && SaveFilter()))
        event->accept();
    else
        event->ignore();
}

void TUFForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape goes through close(), so it raises the same question about unsaved work as the
        // button.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Until release() the pointer owns the window, so an error while loading destroys it unshown and
// reaches the caller. After that the window belongs to itself and is deleted on closing, so the
// returned pointer is valid only while it is open.
TUFForm* ShowUFForm(ravel::ServerConnection& connection, int univ, qint64 userId, QWidget* notify,
                    qint64 filterId, TSelectObjectEvent selectObject, bool copy) {
    auto window = std::make_unique<TUFForm>(connection, univ, userId);
    window->SetNotifyWindow(notify);
    window->Load(filterId, copy);
    window->SetSelectObject(std::move(selectObject));
    window->show();
    return window.release();
}

#include "moc_TUFForm.cpp"
