/*
 * Puts a grid over the dataset of a UFFilterList and turns the tool bar, the context menu and row
 * activation into calls on that list or on the filter window. LoadFltList builds the list; until
 * it has run, m_list is null and the commands have nothing to work on. The grid only borrows the
 * list's dataset, so it is detached before the list is replaced or destroyed. An opened filter
 * window answers with WM_FLT_SAVED, which ends in Reload at the saved id. updateActions follows
 * the list's state, so Edit, Delete and Copy are enabled only while it has rows.
 */
#include "filter/TfFltList.h"

#include "core/settings/GridLayout.h"
#include "filter/TUFForm.h"
#include "filter/model/FilterTexts.h"
#include "filter/model/UFFilterList.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace {

// The saved filters are all of the universe of operations.
constexpr int FltListUniverse = 1;

} // namespace

// Without a parent widget the key is empty, and the layout is then neither read nor written. For a
// program file app.exe and an owner of class TMain it is \SOFTWARE\QD\app.exe\TMain\TfFltList.
// metaObject() is virtual: once the owner's own destructor has finished it would name a base class
// and so give another key.
QString TfFltList::layoutKey() const {
    const QWidget* owner = parentWidget();
    if (!owner)
        return {};
    return QStringLiteral("\\SOFTWARE\\QD\\") +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1Char('\\') +
           QLatin1String(owner->metaObject()->className()) + QStringLiteral("\\TfFltList");
}

TfFltList::TfFltList(QWidget* parent) : ravel::WindowMessageTarget<QWidget>(parent) {
    setObjectName(QStringLiteral("fFltList1"));
    m_actions.aAdd = ravel::namedAction(this, "aAdd", QStringLiteral("Добавить"));
    m_actions.aEdit = ravel::namedAction(this, "aEdit", QStringLiteral("Редактировать"));
    m_actions.aDel = ravel::namedAction(this, "aDel", QStringLiteral("Удалить"));
    m_actions.aCopy = ravel::namedAction(this, "aCopy", QStringLiteral("Копировать"));
    m_actions.aRefresh = ravel::namedAction(this, "aRefresh", QStringLiteral("Обновить"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a :
         {m_actions.aAdd, m_actions.aEdit, m_actions.aDel, m_actions.aCopy, m_actions.aRefresh}) {
        ToolBar1->addAction(a);
        if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a)))
            button->setMinimumSize(84, 36);
        // The separators split the bar into three groups: add, edit and delete; copy; refresh.
        if (a == m_actions.aDel || a == m_actions.aCopy)
            ToolBar1->addSeparator();
    }

    auto* filterPanel = new QWidget(this);
    FilterEdit = new QLineEdit(filterPanel);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    auto* fl = new QHBoxLayout(filterPanel);
    fl->setContentsMargins(2, 2, 2, 2);
    fl->addWidget(new QLabel(QStringLiteral("Счет:"), filterPanel));
    fl->addWidget(FilterEdit, 1);

    RxDBGrid1 = new ravel::DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setKeyField(QStringLiteral("id_Filter"));

    PopupMenu = new QMenu(this);
    PopupMenu->addActions({m_actions.aAdd, m_actions.aDel, m_actions.aEdit});
    RxDBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupMenu->popup(RxDBGrid1->view()->viewport()->mapToGlobal(p));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(filterPanel);
    layout->addWidget(RxDBGrid1, 1);

    // textEdited reports only the user's typing, so the setText calls in this file don't come back
    // here.
    connectGuarded(FilterEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_list)
            return;
        const int cursor = FilterEdit->cursorPosition();
        // The list answers with the text it really filters by, which may differ from what was
        // typed, and the edit has to show that one. setText moves the cursor to the end, so its
        // position is taken before and put back after.
        const QString shown = m_list->SetNameFilter(text);
        if (shown != text) {
            const QSignalBlocker block(FilterEdit);
            FilterEdit->setText(shown);
            FilterEdit->setCursorPosition(cursor);
        }
        updateActions();
    });
    // Activating a row goes through aEdit, so it obeys the same enabled state as the button.
    connectGuarded(RxDBGrid1, &ravel::DataGrid::rowActivated, this, [this] {
        if (m_actions.aEdit->isEnabled())
            m_actions.aEdit->trigger();
    });
    connectGuarded(m_actions.aAdd, &QAction::triggered, this, [this] { openFilterWindow(-1, false); });
    // m_list is used unchecked here and in the copy command: updateActions keeps both actions
    // disabled while there is no list, and a disabled action does not trigger.
    connectGuarded(m_actions.aEdit, &QAction::triggered, this,
                   [this] { openFilterWindow(m_list->CurrentID(), false); });
    connectGuarded(m_actions.aCopy, &QAction::triggered, this,
                   [this] { openFilterWindow(m_list->CurrentID(), true); });
    connectGuarded(m_actions.aDel, &QAction::triggered, this, &TfFltList::deleteFilter);
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, [this] {
        if (m_list)
            Reload(m_list->CurrentID());
    });
    updateActions();
}

// The key is set only once a list has been loaded, so a frame that never showed one does not
// overwrite the stored layout. Nothing may be thrown out of a destructor, hence the catch of
// everything.
TfFltList::~TfFltList() {
    if (!m_layoutKey.isEmpty()) {
        try {
            SaveGridLayout(RxDBGrid1, m_layoutKey);
        } catch (...) {
            // A store that cannot be written loses the layout, never the closing.
        }
    }
    // The grid shows the list's dataset: it lets go of it before the list goes.
    RxDBGrid1->setDataSet(nullptr);
}

void TfFltList::LoadFltList(ravel::ServerConnection& connection, const Value& userId,
                            TSelectObjectEvent selectObject) {
    m_selectObject = std::move(selectObject);
    // Assigning m_list destroys the previous list together with the dataset the grid may still be
    // showing, so the grid is detached first.
    RxDBGrid1->setDataSet(nullptr);
    m_list = std::make_unique<UFFilterList>(connection, userId);
    ravel::ClientDataSet& ds = m_list->DataSet();
    // Connected before Load, so the signals of the first read already reach updateActions. A later
    // LoadFltList makes a new dataset and must connect again.
    connectGuarded(&ds, &ravel::ClientDataSet::currentChanged, this, &TfFltList::updateActions);
    connectGuarded(&ds, &ravel::ClientDataSet::dataReset, this, &TfFltList::updateActions);
    m_list->Load();
    RxDBGrid1->setDataSet(&ds);
    auto column = [](const char* field, const QString& title, int width, const QString& format = {}) {
        ravel::DataGridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = title;
        c.width = width;
        c.displayFormat = format;
        return c;
    };
    RxDBGrid1->setColumns({column("Name", QStringLiteral("Фильтр"), 227),
                           column("BsnName", QStringLiteral("Бизнес"), 196),
                           // No width of its own: it fits its title, longer than its dates.
                           column("LastModified", QStringLiteral("Дата создания/изменения"), 0,
                                  ravel::DisplayFormat::DateTimeShape)});
    // The key is taken while the owner is whole: a frame is destroyed after its owner's own destructor.
    if (m_layoutKey.isEmpty()) {
        // Read after setColumns, because a stored layout needs the columns it applies to. A key
        // once taken is kept for the frame's life, and the destructor saves under it.
        m_layoutKey = layoutKey();
        if (!m_layoutKey.isEmpty())
            LoadGridLayout(RxDBGrid1, m_layoutKey);
    }
    // Text left in the edit from an earlier list is applied to the new one, which starts without
    // it.
    if (!FilterEdit->text().isEmpty())
        FilterEdit->setText(m_list->SetNameFilter(FilterEdit->text()));
    updateActions();
}

void TfFltList::Reload(qint64 id) {
    if (!m_list)
        return;
    {
        ravel::WaitCursor wait;
        m_list->Reload(id);
    }
    updateActions();
}

// Add and Refresh are left out: adding needs no row, and an empty list can still be read again.
void TfFltList::updateActions() {
    const bool rows = m_list && m_list->HasRows();
    m_actions.aEdit->setEnabled(rows);
    m_actions.aDel->setEnabled(rows);
    m_actions.aCopy->setEnabled(rows);
}

void TfFltList::deleteFilter() {
    if (!m_list || !m_list->HasRows())
        return;
    if (ravel::DialogService::show(ravel::MessageKind::Confirmation, filtertext::DeleteCaption,
                                   filtertext::DeleteAsk,
                                   ravel::MessageButton::Yes | ravel::MessageButton::No,
                                   ravel::MessageButton::No, this) != ravel::MessageButton::Yes)
        return;
    // A failed deletion has two forms: an exception is reported with its own text and ends the
    // method, while false from DeleteCurrent gives the fixed refusal message.
    bool deleted = false;
    try {
        deleted = m_list->DeleteCurrent();
    } catch (const ravel::Error&) {
        ravel::GuardedApplication::reportCurrentException(this);
        return;
    }
    if (!deleted)
        ravel::DialogService::error(filtertext::DeleteRefused, {}, this);
    updateActions();
}

void TfFltList::openFilterWindow(qint64 filterId, bool copy) {
    if (!m_list)
        return;
    try {
        // The frame passes itself as the window to notify, which is how a save finds its way to
        // windowMessage. An error while opening is reported here and leaves the list as it was.
        ShowUFForm(m_list->Connection(), FltListUniverse, m_list->UserID().toInt(), this, filterId,
                   m_selectObject, copy);
    } catch (const ravel::Error&) {
        ravel::GuardedApplication::reportCurrentException(this);
    }
}

void TfFltList::windowMessage(ravel::WindowMessage& message) {
    // wParam is the saved filter's id, so a new or copied filter becomes the current row if it is
    // listed.
    if (message.message() == WM_FLT_SAVED)
        Reload(message.wParam());
}
