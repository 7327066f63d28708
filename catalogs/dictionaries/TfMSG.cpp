/*
 * Shows a list of messages for a date range and opens one for viewing or editing. The constructor
 * builds the toolbar, filters and grid but leaves the list closed: Refresh opens it, reading the
 * dates and the checked menu items at that moment, so changing a filter has no effect on the rows
 * until the next Refresh. Saved messages come back through windowMessage, which reloads on the
 * announced id. LoadState has to run once the frame sits in its host window, because it sets the
 * keys under which the destructor stores the grid layout and filter checks.
 */
#include "catalogs/dictionaries/TfMSG.h"

#include "catalogs/dictionaries/TMSGProp.h"
#include "catalogs/dictionaries/TfMSGProp.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Fills the caller's menu pointer and the action pointers passed by address, so the members are
// usable only after this call. The actions get no text here; the constructor sets it afterwards.
QToolButton* filterButton(QWidget* parent, const QString& caption, QMenu*& menu,
                          std::initializer_list<std::pair<QAction**, const char*>> items) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setPopupMode(QToolButton::InstantPopup);
    menu = new QMenu(button);
    // An action group is exclusive by default, so checking one item unchecks the others, and
    // menuValue can test the items one after another.
    auto* group = new QActionGroup(menu);
    for (const auto& [slot, name] : items) {
        *slot = menu->addAction(QString());
        (*slot)->setObjectName(QLatin1String(name));
        (*slot)->setCheckable(true);
        group->addAction(*slot);
    }
    button->setMenu(menu);
    return button;
}

// The parameter a filter menu sends: the value of its checked item, Null for "Все".
Value menuValue(const QAction* first, const Value& firstValue, const QAction* second,
                const Value& secondValue) {
    if (first->isChecked())
        return firstValue;
    // The second action may be null for a menu with one restricting item; the first must exist.
    if (second && second->isChecked())
        return secondValue;
    return Value();
}

} // namespace

TfMSG::TfMSG(QWidget* parent) : WindowMessageTarget<QWidget>(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TfMSG"));
    cdsMSG = new ClientDataSet(this);
    m_model.bindList(*cdsMSG);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_actions.aNew = ToolBar->addAction(QStringLiteral("Добавить"));
    m_actions.aNew->setObjectName(QStringLiteral("aNew"));
    m_actions.aEdit = ToolBar->addAction(QStringLiteral("Редактировать"));
    m_actions.aEdit->setObjectName(QStringLiteral("aEdit"));
    m_actions.aDel = ToolBar->addAction(QStringLiteral("Удалить"));
    m_actions.aDel->setObjectName(QStringLiteral("aDel"));
    m_actions.aRefresh = ToolBar->addAction(QStringLiteral("Обновить"));
    m_actions.aRefresh->setObjectName(QStringLiteral("aRefresh"));
    m_actions.aWasRead = ToolBar->addAction(QStringLiteral("Прочитано"));
    m_actions.aWasRead->setObjectName(QStringLiteral("aWasRead"));
    m_actions.aDel->setVisible(false);
    m_actions.aWasRead->setVisible(false);
    layout->addWidget(ToolBar);

    auto* panel = new QWidget(this);
    auto* pl = new QHBoxLayout(panel);
    // Both end dates are offered inclusively: opened on the 15th, the fields show the 8th and the
    // 15th.
    DateFrom = new ravel::DateEdit(QDate::currentDate().addDays(-7), panel);
    DateTo = new ravel::DateEdit(QDate::currentDate(), panel);
    DateFrom->setCalendarPopup(true);
    DateTo->setCalendarPopup(true);
    pl->addWidget(new QLabel(QStringLiteral("Дата с"), panel));
    pl->addWidget(DateFrom);
    pl->addWidget(new QLabel(QStringLiteral("по"), panel));
    pl->addWidget(DateTo);
    btnRead = filterButton(panel, QStringLiteral("Прочитано"), pmRead,
                           {{&m_actions.miNotRead, "miNotRead"},
                            {&m_actions.miRead, "miRead"},
                            {&m_actions.miAll_Read, "miAll_Read"}});
    btnAuthor = filterButton(panel, QStringLiteral("Автор"), pmAuthor,
                             {{&m_actions.miSelf, "miSelf"}, {&m_actions.miAllUser, "miAllUser"}});
    btnClosed = filterButton(panel, QStringLiteral("Закрыта"), pmClosed,
                             {{&m_actions.miClosed, "miClosed"},
                              {&m_actions.miNonClised, "miNonClised"},
                              {&m_actions.miAll_Closed, "miAll_Closed"}});
    // The array copies the action pointers, so it has to come after the three filterButton calls
    // that create them.
    const std::pair<QAction*, const char*> texts[] = {{m_actions.miNotRead, "Не прочитанные"},
                                                      {m_actions.miRead, "Прочитанные"},
                                                      {m_actions.miAll_Read, "Все"},
                                                      {m_actions.miSelf, "Только свои"},
                                                      {m_actions.miAllUser, "Все"},
                                                      {m_actions.miClosed, "Закрытые"},
                                                      {m_actions.miNonClised, "Не закрытые"},
                                                      {m_actions.miAll_Closed, "Все"}};
    for (const auto& [item, text] : texts)
        item->setText(QString::fromUtf8(text));
    // Without stored settings no filter restricts the list. LoadState may replace these checks
    // later.
    for (QAction* all : {m_actions.miAll_Read, m_actions.miAllUser, m_actions.miAll_Closed})
        all->setChecked(true);
    for (QToolButton* b : {btnRead, btnAuthor, btnClosed}) {
        pl->addWidget(b);
        // Choosing an item only recolours the buttons; the server is asked again on Refresh.
        connectGuarded(b->menu(), &QMenu::triggered, this, [this] { updateCaptions(); });
    }
    pl->addStretch(1);
    layout->addWidget(panel);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("RxDBGrid1"));
    grid->setReadOnly(true);
    // Title clicks are handled below through SortByFieldClick, so the grid's own sorting is off.
    grid->setAutoSort(false);
    grid->setKeyField(QStringLiteral("id_Msg"));
    grid->setDataSet(cdsMSG);
    QVector<DataGridColumn> columns;
    for (const auto& [field, title, format] : {std::tuple{"DateCreate", "Дата", "dd.mm.yyyy hh:nn"},
                                               {"FIO", "Сотрудник", ""},
                                               {"Body", "Текст", ""},
                                               {"WasRead", "Прочитано", ""},
                                               {"StateName", "Статус", ""},
                                               {"RepBody", "Ответ", ""},
                                               {"DateClose", "Дата закрытия", "dd.mm.yyyy hh:nn"}}) {
        DataGridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.displayFormat = QLatin1String(format);
        columns.append(c);
    }
    grid->setColumns(columns);
    // The style function can run while the list is closed. The field index is then negative and
    // the row stays plain instead of reading a missing column.
    grid->setRowStyleFunction([this](int row, DataGridRowStyle& style) {
        const int f = cdsMSG->fieldIndex(QStringLiteral("WasRead"));
        style.bold = f >= 0 && !cdsMSG->valueAt(row, f).toBool();
    });
    connectGuarded(grid, &DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        if (Field* f = grid->columnField(column)) {
            SortByFieldClick(f);
            grid->sortMarkersFromIndex();
        }
    });
    connectGuarded(grid, &DataGrid::rowActivated, this, [this](int) { EditExecute(); });
    // Whether a message can be marked as read depends on the current row, so the actions are
    // re-evaluated on each move.
    connectGuarded(grid, &DataGrid::currentRowChanged, this, [this](int) { updateActions(); });
    layout->addWidget(grid, 1);

    connectGuarded(m_actions.aNew, &QAction::triggered, this, [this] { NewExecute(); });
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, [this] { EditExecute(); });
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, [this] { Refresh(); });
    connectGuarded(m_actions.aWasRead, &QAction::triggered, this, [this] { WasReadExecute(); });
    // This action is on no toolbar or menu. Adding it to the widget is what makes its shortcut
    // work, and the context limits it to focus in the frame or its children.
    auto* responder = new QAction(this);
    responder->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    responder->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(responder);
    connectGuarded(responder, &QAction::triggered, this, [this] { ShowResponderFunctions(); });
    // Sets the starting colours and disables the row commands, as no list is open yet.
    updateCaptions();
    updateActions();
}

// An empty key means LoadState never ran or found no host window, so nothing is stored. The grid
// and menus can still be read here, since Qt deletes child objects only after this body, in the
// base destructor.
TfMSG::~TfMSG() {
    if (m_key.isEmpty())
        return;
    SaveGridLayout(grid, m_key);
    for (QMenu* m : {pmRead, pmAuthor, pmClosed})
        SaveMenuChecks(m, m_filterKey);
}

// Joins the registry path with the runtime class of the top-level window, so the same frame keeps
// separate settings in different host windows.
QString TfMSG::ownerKey() const {
    const QWidget* owner = window();
    return RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(owner->metaObject()->className());
}

void TfMSG::LoadState() {
    // A frame that is its own window has no owner to name the settings after. Leaving m_key empty
    // also keeps the destructor from saving.
    if (window() == this)
        return;
    // The keys of the creation: by destruction the owner is no longer what it was.
    m_key = ownerKey() + QLatin1Char('\\') + QString::fromLatin1(metaObject()->className());
    m_filterKey = ownerKey() + QStringLiteral("\\pmOperFilter");
    LoadGridLayout(grid, m_key);
    for (QMenu* m : {pmRead, pmAuthor, pmClosed})
        LoadMenuChecks(m, m_filterKey);
    // Checks restored by code do not come through the menus' triggered signal, so the colours are
    // brought up to date here.
    updateCaptions();
}

// A red caption tells the user that this filter hides rows; black means its "Все" item is checked.
void TfMSG::updateCaptions() {
    const std::pair<QToolButton*, QAction*> buttons[] = {{btnRead, m_actions.miAll_Read},
                                                         {btnAuthor, m_actions.miAllUser},
                                                         {btnClosed, m_actions.miAll_Closed}};
    for (const auto& [button, all] : buttons) {
        QPalette p = button->palette();
        p.setColor(QPalette::ButtonText, all->isChecked() ? QColor(Qt::black) : QColor(Qt::red));
        button->setPalette(p);
    }
}

void TfMSG::updateActions() {
    // The active test comes first so that a closed list is not asked for its rows. The read flag
    // below is likewise fetched only when there is a row.
    const bool empty = !cdsMSG->active() || cdsMSG->isEmpty();
    m_actions.aEdit->setEnabled(!empty);
    m_actions.aWasRead->setEnabled(!empty &&
                                   !cdsMSG->fieldByName(QStringLiteral("WasRead"))->value().toBool());
}

// The current id and row number are taken before the list is closed, because closing loses the
// position. The frame is disabled and the grid held in update mode during the reload; both the
// normal and the failing path must undo this.
void TfMSG::Refresh(const Value& keepId) {
    const Value id = keepId.toInt() == -1 && cdsMSG->active() && !cdsMSG->isEmpty()
                         ? cdsMSG->fieldByName(QStringLiteral("id_Msg"))->value()
                         : keepId;
    GridBeginUpdate(grid);
    WaitCursor wait;
    setEnabled(false);
    const int recNo = cdsMSG->active() && !cdsMSG->isEmpty() ? cdsMSG->recNo() : -1;
    try {
        // Lives only inside the try block, so the controls are released before the grid update
        // ends on either path.
        ControlsDisabler quiet(*cdsMSG);
        cdsMSG->close();
        // The read and closed filters send one of three values: false, true or Null for no
        // restriction. With "Не прочитанные" checked the read parameter is false, with
        // "Прочитанные" true. The author filter is a plain flag instead.
        m_model.openList(*cdsMSG, DayBound(false, DateTime::fromQDate(DateFrom->date())),
                         DayBound(true, DateTime::fromQDate(DateTo->date())),
                         menuValue(m_actions.miNotRead, false, m_actions.miRead, true),
                         menuValue(m_actions.miClosed, false, m_actions.miNonClised, true),
                         m_actions.miSelf->isChecked());
        // If the message is no longer in the result, the old row number is used, capped at the new
        // count: from row 5 in a list that now has 3 rows the cursor goes to row 3. A list that
        // was closed or empty before gives -1 and skips this.
        if (!cdsMSG->locate(QStringLiteral("id_Msg"), id) && recNo > 0 && !cdsMSG->isEmpty())
            cdsMSG->setRecNo(qMin(recNo, cdsMSG->recordCount()));
    } catch (...) {
        // Without this a failed query would leave the frame disabled and the grid stuck in its
        // update. The error still goes on to the caller.
        setEnabled(true);
        GridEndUpdate(grid);
        throw;
    }
    grid->clearSelection();
    setEnabled(true);
    GridEndUpdate(grid);
    // Needed after the reload because the row under the cursor, or its read flag, may have
    // changed.
    updateActions();
}

void TfMSG::NewExecute() {
    // The id -1 stands for a new message. The list is not reloaded here but when WM_MSG_SAVED
    // arrives.
    ShowMSGProp(this, -1);
}

void TfMSG::EditExecute() {
    if (cdsMSG->active() && !cdsMSG->isEmpty())
        ShowMSGProp(this, cdsMSG->fieldByName(QStringLiteral("id_Msg"))->value());
}

void TfMSG::WasReadExecute() {
    // The method is public, so a direct call is held to the same rule as the button: there must be
    // a current row and it must be unread.
    if (!m_actions.aWasRead->isEnabled())
        return;
    if (DialogService::show(MessageKind::Confirmation, QStringLiteral("Подтвердите прочтение"),
                            QStringLiteral("Пометить как прочтенную?"),
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    // Kept as a copy, since Refresh closes the list the field belongs to.
    const Value id = cdsMSG->fieldByName(QStringLiteral("id_Msg"))->value();
    if (m_model.markRead(id))
        Refresh(id);
}

// The constructor hides both actions, and nothing in the frame hides them again once shown. Their
// enabled state is left alone.
void TfMSG::ShowResponderFunctions() {
    m_actions.aDel->setVisible(true);
    m_actions.aWasRead->setVisible(true);
}

void TfMSG::windowMessage(WindowMessage& message) {
    // The first parameter carries the message id, so the cursor lands on the saved message if the
    // current filters include it. Other messages are ignored.
    if (message.message() == WM_MSG_SAVED)
        Refresh(message.wParam());
}

#include "moc_TfMSG.cpp"
