/*
 * Lists the orders of a date range and runs the commands on the current one. The model holds the
 * rows and decides which commands apply; the window turns that into enabled actions whenever the
 * rows or the current row change. Commands that change orders ask first, then run through a guard
 * that reports server errors. Opening an order goes through the shared openers and passes this
 * window along, so that a saved order comes back as a WM_SAVED message and the list can move to
 * it.
 */
#include "costing/orders/TInvList.h"

#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "core/grid/TEhGridFilter.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QString invListKey() {
    return RegKeyPath() + QStringLiteral("\\qTInvList");
}

QDateEdit* invListDate(QWidget* parent, const char* name, const QDate& day) {
    auto* e = new ravel::DateEdit(day, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    return e;
}

// A server error of a list command is shown; the list keeps what it had.
void invListGuarded(QWidget* parent, const std::function<void()>& run) {
    // A SilentAbort ends the command without a message. Exceptions of other types than these two
    // pass on to the caller.
    try {
        run();
    } catch (const SilentAbort&) {
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(parent);
    }
}

} // namespace

// The order of construction matters: the actions exist before the toolbar and menu that share
// them, the columns before the saved layout is applied to them, and the grid before the filter is
// tied to it.
TInvList::TInvList(QWidget* parent) : WindowMessageTarget<QWidget>(parent), m_model(*DM->rsCA) {
    setObjectName(QStringLiteral("TInvList"));
    setWindowTitle(QStringLiteral("Список заказов"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    m_actions.aRefreshe = namedAction(this, "aRefreshe", QStringLiteral("Обновить"));
    m_actions.aNew = namedAction(this, "aNew", QStringLiteral("Создать"));
    m_actions.aEdit = namedAction(this, "aEdit", QStringLiteral("Редактировать"));
    m_actions.aCopy = namedAction(this, "aCopy", QStringLiteral("Копировать"));
    m_actions.aDelete = namedAction(this, "aDelete", QStringLiteral("Удалить"));
    // The visa captions name the plan, beside those of the fact.
    m_actions.aVisaPlan =
        namedAction(this, "aVisaPlan", QStringLiteral("Завизировать") + QStringLiteral(" план"));
    m_actions.aUnvisaPlan =
        namedAction(this, "aUnvisaPlan", QStringLiteral("Развизировать") + QStringLiteral(" план"));
    m_actions.aVisaFact = namedAction(this, "aVisaFact", QStringLiteral("Завизировать факт"));
    m_actions.aUnvisaFact = namedAction(this, "aUnvisaFact", QStringLiteral("Развизировать факт"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    // The range starts seven days back and ends today: opened on the 20th, it runs from the 13th
    // to the 20th.
    dtFrom = invListDate(this, "dtFrom", QDate::currentDate().addDays(-7));
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = invListDate(this, "dtTo", QDate::currentDate());
    top->addWidget(dtTo);
    auto* refreshButton = new QToolButton(this);
    refreshButton->setObjectName(QStringLiteral("btnRefreshe"));
    refreshButton->setDefaultAction(m_actions.aRefreshe);
    top->addWidget(refreshButton);
    top->addStretch(1);
    layout->addLayout(top);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({m_actions.aNew, m_actions.aEdit, m_actions.aCopy});
    bar->addSeparator();
    bar->addAction(m_actions.aDelete);
    bar->addSeparator();
    EhGridFilter1 = new TEhGridFilter(bar);
    EhGridFilter1->setObjectName(QStringLiteral("EhGridFilter1"));
    EhGridFilter1->SetCaption(QStringLiteral("Фильтр"));
    EhGridFilter1->LocateField = QStringLiteral("id_Project");
    bar->addWidget(EhGridFilter1);
    layout->addWidget(bar);

    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setAutoSort(true);
    RxDBGrid1->setKeyField(QStringLiteral("id_Project"));
    RxDBGrid1->setDataSet(&m_model.rows());
    const QString day = DisplayFormat::DateShape;
    QVector<DataGridColumn> columns;
    // Columns appear in the order of these calls, since each one appends to the vector that
    // setColumns takes at the end.
    const auto column = [&columns](const char* field, const QString& title, const QString& format = {}) {
        DataGridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = title;
        c.displayFormat = format;
        columns.append(c);
    };
    column("id_Project", QStringLiteral("№№"));
    column("PrjDate", QStringLiteral("Дата"), day);
    column("CheckDate", QStringLiteral("План|Завизирован"), day);
    column("FIO", QStringLiteral("План|Сотрудник"));
    column("CheckDateFact", QStringLiteral("Факт|Завизирован"), day);
    column("FIOFFF", QStringLiteral("Факт|Сотрудник"));
    column("SPrjNum", QStringLiteral("№ заказа"));
    column("Komposit", QStringLiteral("Композиция"));
    column("OwnName", QStringLiteral("Заказчик"));
    column("Name", QStringLiteral("Наименование"));
    RxDBGrid1->setColumns(columns);
    // The function asks the model for each row it is given, so boldness follows the data without
    // being stored in the grid.
    RxDBGrid1->setRowStyleFunction(
        [this](int row, DataGridRowStyle& style) { style.bold = m_model.boldAt(row); });
    layout->addWidget(RxDBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({m_actions.aEdit, m_actions.aCopy, m_actions.aDelete});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({m_actions.aVisaPlan, m_actions.aUnvisaPlan});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({m_actions.aVisaFact, m_actions.aUnvisaFact});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(m_actions.aDelete);
    // With the custom policy the grid sends a signal instead of showing a menu of its own. The
    // point comes in the grid's coordinates and has to be mapped to the screen for popup.
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu1->popup(RxDBGrid1->mapToGlobal(at)); });

    // Both signals are needed: a reset replaces the rows, while a change of the current row alone
    // can already change which commands apply.
    connectGuarded(&m_model.rows(), &ClientDataSet::dataReset, this, &TInvList::updateActions);
    connectGuarded(&m_model.rows(), &ClientDataSet::currentChanged, this, &TInvList::updateActions);
    // Activating a row does not go through the action, so its enabled state is checked by hand;
    // otherwise a double click could open an order that the edit command refuses.
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        if (m_actions.aEdit->isEnabled())
            openOrder(m_model.currentOrder(), false);
    });
    connectGuarded(m_actions.aRefreshe, &QAction::triggered, this,
                   [this] { invListGuarded(this, [this] { refresh(); }); });
    // The id -1 stands for an order that does not exist yet.
    connectGuarded(m_actions.aNew, &QAction::triggered, this, [this] { openOrder(-1, false); });
    connectGuarded(m_actions.aEdit, &QAction::triggered, this,
                   [this] { openOrder(m_model.currentOrder(), false); });
    connectGuarded(m_actions.aCopy, &QAction::triggered, this,
                   [this] { openOrder(m_model.currentOrder(), true); });
    // Deletion asks for itself instead of using askAndRun, because it has its own caption and
    // preselects Yes, where the visa questions preselect No.
    connectGuarded(m_actions.aDelete, &QAction::triggered, this, [this] {
        if (DialogService::show(MessageKind::Confirmation, InvListModel::CaptionConfirmDelete,
                                InvListModel::TxtConfirmDelete, MessageButton::Yes | MessageButton::No,
                                MessageButton::Yes, this) == MessageButton::Yes)
            invListGuarded(this, [this] { m_model.remove(); });
    });
    // The four visa commands differ in their question and in the flag passed on: true sets the
    // visa, false clears it.
    connectGuarded(m_actions.aVisaPlan, &QAction::triggered, this, [this] {
        askAndRun(InvListModel::TxtVisaPlan, MessageButton::No, [this] { m_model.setPlanVisa(true); });
    });
    connectGuarded(m_actions.aUnvisaPlan, &QAction::triggered, this, [this] {
        askAndRun(InvListModel::TxtUnvisaPlan, MessageButton::No, [this] { m_model.setPlanVisa(false); });
    });
    connectGuarded(m_actions.aVisaFact, &QAction::triggered, this, [this] {
        askAndRun(InvListModel::TxtVisaFact, MessageButton::No, [this] { m_model.setFactVisa(true); });
    });
    connectGuarded(m_actions.aUnvisaFact, &QAction::triggered, this, [this] {
        askAndRun(InvListModel::TxtUnvisaFact, MessageButton::No, [this] { m_model.setFactVisa(false); });
    });

    // Applied after setColumns, because a saved layout can only act on columns that exist.
    LoadGridLayout(RxDBGrid1, invListKey());
    // The fact visa's column shows whatever an older layout said.
    RxDBGrid1->setColumnVisible(RxDBGrid1->columnOfField(QStringLiteral("CheckDateFact")), true);
    EhGridFilter1->SetDBGrid(RxDBGrid1);
    // The window is entered as the single one of its type only once its widgets are built, so a
    // failure earlier in the constructor leaves no pointer to it.
    singleWindow<TInvList>() = this;
    updateActions();
}

TInvList::~TInvList() {
    // The grid can still be read here, as child widgets are destroyed later by the base class.
    // Nothing may be thrown out of a destructor.
    try {
        SaveGridLayout(RxDBGrid1, invListKey());
    } catch (const std::exception&) {
        // A lost layout is not worth an error while a window closes.
    }
}

// The inner block gives the normal cursor back before the grid and the filter are updated.
void TInvList::refresh() {
    {
        WaitCursor wait;
        m_model.refresh(dtFrom->date(), dtTo->date());
    }
    // recNo counts from 1 and grid rows from 0: record 3 is row 2. An empty list has no row to go
    // to.
    if (!m_model.rows().isEmpty())
        RxDBGrid1->setCurrentRow(m_model.rows().recNo() - 1);
    // A filter column the user has chosen is left alone; the number column is set only while none
    // is chosen and there are rows.
    if (!m_model.rows().isEmpty() && EhGridFilter1->chosenColumn() < 0)
        EhGridFilter1->SetField(m_model.rows().fieldByName(InvListModel::NumberTextField));
    updateActions();
}

// Messages other than WM_SAVED are ignored. The wParam carries the id of the saved order, as
// TInvMain::closeSaved sends it.
void TInvList::windowMessage(WindowMessage& message) {
    if (message.message() != WM_SAVED)
        return;
    // The order a costing window saved: the list as last asked, on that order.
    invListGuarded(this, [&] { m_model.showOrder(message.wParam()); });
    if (!m_model.rows().isEmpty())
        RxDBGrid1->setCurrentRow(m_model.rows().recNo() - 1);
    updateActions();
}

// An action needs the model's consent for the current row, and the three that open the costing
// window also need its opener to be registered.
void TInvList::updateActions() {
    const InvListModel::Enabled e = m_model.enabled();
    const bool opens = static_cast<bool>(Openers::get().ShowInvMain);
    m_actions.aNew->setEnabled(opens);
    m_actions.aEdit->setEnabled(e.edit && opens);
    m_actions.aCopy->setEnabled(e.copy && opens);
    m_actions.aVisaPlan->setEnabled(e.visaPlan);
    m_actions.aUnvisaPlan->setEnabled(e.unvisaPlan);
    m_actions.aVisaFact->setEnabled(e.visaFact);
    m_actions.aUnvisaFact->setEnabled(e.unvisaFact);
    m_actions.aDelete->setEnabled(e.remove);
}

// This window is passed as the one to notify after saving. The last argument, false, asks for a
// visible window and not for the automatic run.
void TInvList::openOrder(qint64 order, bool copy) {
    if (!Openers::get().ShowInvMain)
        return;
    invListGuarded(this, [&] { Openers::get().ShowInvMain(this, order, copy, false); });
}

// Runs a visa command after a confirmation; closing the question without an answer counts as a
// refusal. An error is reported inside the guard and does not end the method, so the grid's row
// and the actions are brought in line with the model after a failure too.
void TInvList::askAndRun(const QString& question, MessageButton defaultButton,
                         const std::function<void()>& run) {
    if (DialogService::show(MessageKind::Confirmation, InvListModel::CaptionConfirmVisa, question,
                            MessageButton::Yes | MessageButton::No, defaultButton,
                            this) != MessageButton::Yes)
        return;
    invListGuarded(this, [&] {
        WaitCursor wait;
        run();
    });
    if (!m_model.rows().isEmpty())
        RxDBGrid1->setCurrentRow(m_model.rows().recNo() - 1);
    updateActions();
}

// The right is checked before a window is created or brought forward. The callback then reads the
// orders for the dates the window shows.
void ShowInvList() {
    DM->CheckRight(func::Costing, Value());
    showSingleChild<TInvList>([](TInvList& w) { w.refresh(); });
}

#include "moc_TInvList.cpp"
