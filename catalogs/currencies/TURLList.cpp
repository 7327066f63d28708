/*
 * Lists the sources of currency rates in a grid and lets the user add, edit, delete and reread
 * them. Adding and editing go through ShowURLParser, which saves the source itself; the list is
 * then reopened at the id it returns. A deletion goes through the model first and reaches the
 * local dataset only when that succeeds. UpdateActions keeps the edit and delete actions in step
 * with whether there is a row to act on.
 */
#include "catalogs/currencies/TURLList.h"

#include "catalogs/currencies/TFormParser.h"
#include "catalogs/currencies/model/CrnTexts.h"
#include "common/Funcs.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/model/ServerTrans.h"
#include "core/settings/GridLayout.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

DataGridColumn column(const QString& field, const QString& title) {
    DataGridColumn c;
    c.fieldName = field;
    c.title = title;
    return c;
}

} // namespace

TURLList::TURLList(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("URLList"));
    setWindowTitle(crn::CapURLList);
    setAttribute(Qt::WA_DeleteOnClose);
    singleWindow<TURLList>() = this;
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    aNew = bar->addAction(QStringLiteral("Новый"));
    aNew->setObjectName(QStringLiteral("aNew"));
    aEdit = bar->addAction(QStringLiteral("Редактировать"));
    aEdit->setObjectName(QStringLiteral("aEdit"));
    aDelete = bar->addAction(QStringLiteral("Удалить"));
    aDelete->setObjectName(QStringLiteral("aDelete"));
    aRefresh = bar->addAction(QStringLiteral("Обновить"));
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    layout->addWidget(bar);
    grURLs = new DataGrid(this);
    grURLs->setObjectName(QStringLiteral("grURLs"));
    grURLs->setReadOnly(true);
    grURLs->setAutoSort(true);
    grURLs->setKeyField(QStringLiteral("Id_URL"));
    // With ActionsContextMenu the grid builds its context menu from the actions added to it, so
    // the toolbar and the menu share the same objects and enabled states.
    for (QAction* a : {aNew, aEdit, aDelete, aRefresh})
        grURLs->addAction(a);
    grURLs->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(grURLs, 1);

    m_model.bindList(cdsURLList);
    cdsURLList.open();
    grURLs->setDataSet(&cdsURLList);
    grURLs->setColumns({column(QStringLiteral("Name"), QStringLiteral("Наименование")),
                        column(QStringLiteral("URL"), QStringLiteral("URL")),
                        column(QStringLiteral("UseTable"), QStringLiteral("Номер т-цы"))});
    LoadGridLayout(grURLs, LayoutKey());

    connectGuarded(aNew, &QAction::triggered, this, &TURLList::NewSource);
    connectGuarded(aEdit, &QAction::triggered, this, &TURLList::EditSource);
    connectGuarded(aDelete, &QAction::triggered, this, &TURLList::DeleteSource);
    connectGuarded(aRefresh, &QAction::triggered, this, &TURLList::Refresh);
    connectGuarded(grURLs, &DataGrid::rowActivated, this, [this] { EditSource(); });
    connectGuarded(&cdsURLList, &ClientDataSet::dataReset, this, &TURLList::UpdateActions);
    connectGuarded(&cdsURLList, &ClientDataSet::rowRemoved, this, &TURLList::UpdateActions);
    UpdateActions();
}

// An exception leaving a destructor would end the program, so an Error raised while saving the
// layout is dropped.
TURLList::~TURLList() {
    try {
        SaveGridLayout(grURLs, LayoutKey());
    } catch (const Error&) {
    }
}

// The class name of the main window is part of the key, so layouts saved under different main
// window classes stay apart. Without a main window that part is empty.
QString TURLList::LayoutKey() const {
    const QWidget* owner = MainWindowHandle;
    const QString ownerClass = owner ? QString::fromLatin1(owner->metaObject()->className()) : QString();
    return RegKeyPath() + QLatin1Char('\\') + ownerClass + QStringLiteral("\\TURLList");
}

bool TURLList::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        for (QAction* a : {aNew, aEdit, aDelete, aRefresh})
            a->setToolTip(a->text());
    return QWidget::event(e);
}

void TURLList::UpdateActions() {
    const bool any = cdsURLList.active() && !cdsURLList.isEmpty();
    aEdit->setEnabled(any);
    aDelete->setEnabled(any);
}

// Closing and opening rereads the rows, so the saved values show; the cursor then goes to the row
// with this id.
void TURLList::ReopenAt(int id) {
    cdsURLList.close();
    cdsURLList.open();
    cdsURLList.locate(QStringLiteral("Id_URL"), {Value(id)});
    UpdateActions();
}

void TURLList::NewSource() {
    // -1 asks for a new source; on success ShowURLParser puts the new id here.
    int id = -1;
    if (ShowURLParser(id))
        ReopenAt(id);
}

void TURLList::EditSource() {
    // Needed besides the disabled action, because activating a row in the grid calls this method
    // directly.
    if (cdsURLList.isEmpty())
        return;
    int id = static_cast<int>(cdsURLList.fieldByName(QStringLiteral("Id_URL"))->asInteger());
    if (ShowURLParser(id))
        ReopenAt(id);
}

void TURLList::DeleteSource() {
    if (cdsURLList.isEmpty())
        return;
    if (DialogService::show(MessageKind::Confirmation, crn::CapAttention, crn::TxtDeleteValue,
                            MessageButton::Ok | MessageButton::Cancel) != MessageButton::Ok)
        return;
    if (m_model.remove(cdsURLList.fieldByName(QStringLiteral("Id_URL"))->value())) {
        // The row is already removed through the model, so the local deletion is kept out of the
        // change log and does not count as a pending change.
        cdsURLList.setLogChanges(false);
        cdsURLList.deleteRecord();
        cdsURLList.setLogChanges(true);
    } else {
        DialogService::show(MessageKind::Error, crn::CapError, crn::TxtChangesNotSaved, MessageButton::Ok);
    }
    UpdateActions();
}

void TURLList::Refresh() {
    // An empty list has no current Id_URL to read, so 0 is passed instead.
    const int id = cdsURLList.isEmpty()
                       ? 0
                       : static_cast<int>(cdsURLList.fieldByName(QStringLiteral("Id_URL"))->asInteger());
    ReopenKeepRecord(cdsURLList, QStringLiteral("Id_URL"), id);
    UpdateActions();
}

void ShowURLList() {
    // The right is checked before the window is asked for.
    DM->CheckRight(func::Currencies, Value());
    showSingleChild<TURLList>();
}

#include "moc_TURLList.cpp"
