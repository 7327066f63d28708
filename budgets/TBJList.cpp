/*
 * Lists the budgets of one business within a range of days, with actions to add, edit, copy,
 * delete and write them off, and shows the tree of the current one below. Reload is the centre: it
 * reads the rights and rows for the chosen business and dates, restores the current row and ends
 * in currentChanged, which sets the actions and points the tree at that row. The handlers that
 * change a budget go through a dialog or the model and then through Reload. m_business keeps a
 * repeated selector signal from reloading, and m_reloading keeps row changes during a load from
 * reaching the tree.
 */
#include "budgets/TBJList.h"

#include "budgets/TBJTreeEdit.h"
#include "budgets/TfBJTree.h"
#include "budgets/model/BudgetTexts.h"
#include "common/Funcs.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/editors/UpperCaseFilter.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// The constructor loads the grid layout from this key and the destructor saves it there, so a
// change here loses the layouts users already have.
QString listKey() {
    return RegKeyPath() + QLatin1Char('\\') + bjtext::ListKey + QLatin1Char('\\') + bjtext::ListFrameKey;
}

// The splitter's name and the list key share one path segment, which keeps this key apart from
// listKey().
QString splitterKey() {
    return RegKeyPath() + QStringLiteral("\\Splitter1") + bjtext::ListKey + QLatin1Char('\\') +
           bjtext::ListFrameKey;
}

} // namespace

TBJList::TBJList(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(bjtext::ListKey);
    setWindowTitle(bjtext::ListCaption);
    // Closing deletes the window, which runs the destructor and so saves the layouts.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(ravel::func::Budgets);
    auto* dates = new QHBoxLayout;
    dates->addWidget(fBsnSelector1);
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = new ravel::DateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtFrom->setCalendarPopup(true);
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = new ravel::DateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtTo->setCalendarPopup(true);
    dates->addWidget(dtTo);
    dates->addStretch(1);
    layout->addLayout(dates);

    m_actions.aAdd = namedAction(this, "aAdd", QStringLiteral("Добавить"));
    m_actions.aEdit = namedAction(this, "aEdit", QStringLiteral("Редактировать"));
    m_actions.aCopy = namedAction(this, "aCopy", QStringLiteral("Копировать"));
    m_actions.aRefresh = namedAction(this, "aRefresh", QStringLiteral("Обновить"));
    m_actions.aDelete = namedAction(this, "aDelete", QStringLiteral("Удалить"));
    m_actions.aWriteOff = namedAction(this, "aWriteOff", QStringLiteral("Списать остатки"));
    m_actions.aUndoWriteOff = namedAction(this, "aUndoWriteOff", QStringLiteral("Отменить списание"));
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({m_actions.aAdd, m_actions.aEdit, m_actions.aCopy, m_actions.aRefresh});
    layout->addWidget(bar);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Наименование:"), this));
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    filter->addWidget(FilterEdit, 1);
    layout->addLayout(filter);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    RxDBGrid1 = new DataGrid(Splitter1);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    // The grid is bound to the model's own row set, so Reload and the name filter work on the
    // model and don't fill the grid by hand.
    RxDBGrid1->setDataSet(&m_model.rows());
    const auto column = [this](const char* field, const char* title, int width, bool visible = true) {
        DataGridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.visible = visible;
        RxDBGrid1->addColumn(c);
    };
    column("Name", "Название", 277);
    column("StartDate", "Период|Начало", 87);
    column("StopDate", "Период|Окончание", 74);
    column("DateCreate", "Создан|Дата", 80);
    column("CreatorFIO", "Создан|Сотрудник", 114);
    column("DateCheck", "Списание|Дата", 80);
    column("CheckerFIO", "Списание|Сотрудник", 100);
    column("CloseDate", "Закрыт|Дата", 100, false);
    column("ClosedByFIO", "Закрыт|Сотрудник", 100, false);
    fBJTree1 = new TfBJTree(Splitter1);
    Splitter1->addWidget(RxDBGrid1);
    Splitter1->addWidget(fBJTree1);
    layout->addWidget(Splitter1, 1);

    pmGrid = new QMenu(this);
    pmGrid->addActions({m_actions.aAdd, m_actions.aDelete});
    pmGrid->addSeparator();
    pmGrid->addActions({m_actions.aWriteOff, m_actions.aUndoWriteOff});
    pmGrid->addSeparator();
    pmGrid->addAction(m_actions.aEdit);
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { pmGrid->popup(RxDBGrid1->mapToGlobal(at)); });

    // Reload also stores the business, so a signal for the one already listed ends here without a
    // second load. The right is asked again for the chosen business, because ShowBJList asks it
    // with none.
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, [this] {
        const Value bsn = fBsnSelector1->GetID_Bsn();
        if (bsn == m_business)
            return;
        m_business = bsn;
        DM->CheckRight(ravel::func::Budgets, bsn);
        Reload(-1);
    });
    // The current row may jump while load() replaces the rows; Reload calls currentChanged itself
    // once the wanted row is found.
    connectGuarded(RxDBGrid1, &DataGrid::currentRowChanged, this, [this] {
        if (!m_reloading)
            currentChanged();
    });
    // A row can be activated while editing is not allowed, so the action's state is asked first.
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        if (m_actions.aEdit->isEnabled())
            edit();
    });
    // The filter can leave another row current, or none, so the actions and the tree are brought
    // up to date at once.
    connectUpperCaseFilter(FilterEdit, this, [this](const QString& upper) {
        m_model.setNameFilter(upper);
        currentChanged();
    });
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, [this] { Reload(-1); });
    connectGuarded(m_actions.aAdd, &QAction::triggered, this, &TBJList::add);
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, &TBJList::edit);
    connectGuarded(m_actions.aCopy, &QAction::triggered, this, &TBJList::copy);
    connectGuarded(m_actions.aDelete, &QAction::triggered, this, &TBJList::remove);
    connectGuarded(m_actions.aWriteOff, &QAction::triggered, this, [this] { setWriteOff(true); });
    connectGuarded(m_actions.aUndoWriteOff, &QAction::triggered, this, [this] { setWriteOff(false); });
    // Comes after the columns and both panes exist, since the saved layout is applied to them.
    LoadEhGridLayout(RxDBGrid1, listKey());
    LoadSplitter(Splitter1, splitterKey());
    singleWindow<TBJList>() = this;
    // Sets the actions for the list as it stands before the first Reload.
    currentChanged();
}

// An exception that left a destructor would end the program, so it is caught here.
TBJList::~TBJList() {
    try {
        SaveEhGridLayout(RxDBGrid1, listKey());
        SaveSplitter(Splitter1, splitterKey());
    } catch (const std::exception&) {
        // A lost layout is not worth an error while a window closes.
    }
}

TBJList* TBJList::instance() {
    return singleWindow<TBJList>().data();
}

// Takes the last 30 days up to today: on 31 March the range starts on 1 March. The dates are set
// without a Reload.
void TBJList::InitDates() {
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-30));
    dtTo->setDate(today);
    fBJTree1->setReportDate(today, false);
}

// Ends with the wanted budget current if it is among the new rows, else with the first row. If
// load throws, the rest is skipped and the exception goes on to the caller.
void TBJList::Reload(qint64 budget) {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    m_business = bsn;
    m_model.readRights(bsn);
    // Read before load() replaces the rows and with them the current one.
    if (budget == -1)
        budget = m_model.currentId();
    {
        m_reloading = true;
        WaitCursor wait;
        try {
            // Both end days count whole: 1 to 31 March runs from the start of the 1st to the end
            // of the 31st, so a time during the last day is still inside.
            m_model.load(bsn, DateTime::fromQDate(dtFrom->date()).dayStart(),
                         DateTime::fromQDate(dtTo->date()).dayEnd());
        } catch (...) {
            // The flag has to fall on failure too, or the window would ignore row changes from
            // then on.
            m_reloading = false;
            throw;
        }
        m_reloading = false;
    }
    // The budget can be missing, for instance when its period lies outside the chosen dates.
    if (!m_model.rows().locate(QStringLiteral("id_BJ_Obj"), Value(budget)))
        m_model.rows().first();
    currentChanged();
}

// Runs after a row change, a filter change and a Reload, so the actions and the tree follow the
// same current row. Adding is asked by business, as it needs no row.
void TBJList::currentChanged() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    m_actions.aEdit->setEnabled(m_model.canEdit());
    m_actions.aCopy->setEnabled(m_model.canCopy());
    m_actions.aDelete->setEnabled(m_model.canDelete());
    m_actions.aWriteOff->setEnabled(m_model.canWriteOff());
    m_actions.aUndoWriteOff->setEnabled(m_model.canUndoWriteOff());
    m_actions.aAdd->setEnabled(m_model.canAdd(bsn));
    fBJTree1->Init(Value(qint64(-1)), 1, m_model.currentId(), false, Value(), bsn);
    // With no rows the tree stays in place but takes no input.
    fBJTree1->setEnabled(!m_model.isEmpty());
}

// Reloads even after a cancelled dialog: id is then still -1 and Reload keeps the current row.
// After a save id holds the new budget.
void TBJList::add() {
    qint64 id = -1;
    EditBJProps(this, id, fBsnSelector1->GetID_Bsn(), false);
    Reload(id);
}

// Does nothing without a current budget, and a cancelled dialog leaves the rows as they are.
void TBJList::edit() {
    qint64 id = m_model.currentId();
    if (id > 0 && EditBJProps(this, id, fBsnSelector1->GetID_Bsn(), false))
        Reload(id);
}

// id goes in as the budget to copy and comes back as the new one, so Reload lands on the copy.
void TBJList::copy() {
    qint64 id = m_model.currentId();
    // The new budget is created and filled from the current one in one server transaction.
    if (id > 0 && EditBJProps(this, id, fBsnSelector1->GetID_Bsn(), true))
        Reload(id);
}

// Once confirmed, the list is reloaded whatever the outcome, a refusal or an exception included,
// so the rows are fresh before the error appears.
void TBJList::remove() {
    const qint64 id = m_model.currentId();
    if (id <= 0 || DialogService::show(MessageKind::Confirmation, bjtext::CapConfirmDelete,
                                       bjtext::AskDeleteBudget, MessageButton::Yes | MessageButton::No,
                                       MessageButton::None, this) != MessageButton::Yes)
        return;
    bool removed = false;
    try {
        removed = m_model.remove(id);
    } catch (...) {
        Reload(-1);
        throw;
    }
    Reload(-1);
    if (!removed)
        DialogService::error(bjtext::BudgetDeleteFailed, QString(), this);
}

// One path for writing off and for undoing it: on picks the question and the direction. As in
// remove, Reload comes first and the failure is told after it.
void TBJList::setWriteOff(bool on) {
    const qint64 id = m_model.currentId();
    if (id <= 0 || DialogService::show(MessageKind::Confirmation, bjtext::CapConfirmAction,
                                       on ? bjtext::AskWriteOff : bjtext::AskUndoWriteOff,
                                       MessageButton::Yes | MessageButton::No, MessageButton::None,
                                       this) != MessageButton::Yes)
        return;
    bool done = false;
    try {
        done = m_model.writeOff(id, on);
    } catch (...) {
        Reload(-1);
        throw;
    }
    Reload(-1);
    if (!done)
        DialogService::error(bjtext::WriteOffFailed, QString(), this);
}

// The right is asked with no business, before a window is opened; the selector's handler asks it
// again for the business chosen.
void ShowBJList() {
    DM->CheckRight(ravel::func::Budgets, Value());
    showSingleChild<TBJList>([](TBJList& w) { w.InitDates(); });
}

#include "moc_TBJList.cpp"
