/*
 * Lets a user build a list of catalogue objects and groups in a grid, where a row holds an id, a
 * numeric kind, a name and a type name. Init sets the business and a bit mask of permitted kinds
 * and fills the add menu from them; SaveList and RestoreList rely on those settings, so Init comes
 * first. Rows arrive from a chooser dialog, from server lookups by id or from the settings store,
 * and enter through appendRow. updateState then matches the buttons to the row count. Callers read
 * the result from GetIDList.
 */
#include "catalogs/TfObjList.h"

#include "catalogs/uFormApi_Obj.h"
#include "catalogs/uFormApi_Ware.h"
#include "common/Names.h"
#include "core/GridLayout.h"
#include "core/RegKeyPath.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::Value;
namespace names = ravel::names;

namespace {

// These names also prefix the values that SaveList writes to the settings store, so renaming one
// would make stored lists unreadable to RestoreList.
const QString FID = QStringLiteral("ID");
const QString FName = QStringLiteral("Name");
const QString FIDType = QStringLiteral("IDType");
const QString FTypeName = QStringLiteral("TypeName");

// The add menu's order.
constexpr int MenuOrder[] = {2, 10, 3, 11, 4, 12, 5, 6, 8, 15, 7};

// The server methods naming one object or group; other kinds have none.
QString nameMethod(int kind) {
    switch (kind) {
    case 2:
        return names::method::GetAccName;
    case 3:
        return names::method::GetWHName;
    case 5:
        return names::method::GetCAName;
    case 6:
        return names::method::GetCAGroupName;
    case 10:
        return names::method::GetAccGroupName;
    case 11:
        return names::method::GetWHGroupName;
    default:
        return {};
    }
}

// A null on either side gives false, even when both are null, which is why Init tests for a null
// business separately.
bool sameId(const Value& a, const Value& b) {
    return a.isNumeric() && b.isNumeric() && a.toInt() == b.toInt();
}

} // namespace

// Kind 7 and unknown kinds give an empty string; Init takes that as the sign to leave the kind out
// of the add menu.
QString TfObjList::KindName(int kind) {
    switch (kind) {
    case 2:
        return QStringLiteral("Счет");
    case 10:
        return QStringLiteral("Группа счетов");
    case 3:
        return QStringLiteral("Склад");
    case 11:
        return QStringLiteral("Группа складов");
    case 4:
        return QStringLiteral("Производство");
    case 12:
        return QStringLiteral("Группа производств");
    case 5:
        return QStringLiteral("Контрагент");
    case 6:
        return QStringLiteral("Группа контрагентов");
    case 8:
        return QStringLiteral("Товар");
    case 15:
        return QStringLiteral("Категория товаров");
    default:
        return {};
    }
}

// Returns a reference to one function shared by all lists, so assigning to it replaces the dialogs
// everywhere. A true result means that id and name hold the choice.
TfObjList::ChooserFn& TfObjList::chooser() {
    static ChooserFn fn = [](int kind, const Value& bsn, Value& id, QString& name) {
        switch (kind) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8: {
            TSelectedObj obj;
            obj.ID = id;
            // With no id to start from, the type goes in as 0, so the dialog gets no preselected
            // kind.
            obj.ObjType = static_cast<quint8>(id.isNull() ? 0 : kind);
            const int business = bsn.isNumeric() ? static_cast<int>(bsn.toInt()) : names::id::AllBusinesses;
            // The mask permits just the one kind: kind 8 becomes 1 << 8 = 256. On a false result
            // id and name stay as the caller passed them.
            if (!SelectUnivObject(nullptr, business, obj, Value(), static_cast<quint16>(1u << kind)))
                return false;
            id = obj.ID;
            name = obj.Name;
            return true;
        }
        case 6:
            return SelectCAGroup(bsn, id, name, false, false, false);
        case 10:
        case 11:
        case 12:
            return SelectUnGroup(static_cast<quint8>(kind), bsn, id, name, false, false);
        case 15:
            return SelectWareCtg(bsn, id, name, false, false, Value(), true);
        default:
            return false;
        }
    };
    return fn;
}

TfObjList::TfObjList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fObjList1"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    PopupMenu1 = new QMenu(this);
    ToolBar = new QToolBar(this);
    RxSpeedButton1 = new QToolButton(ToolBar);
    RxSpeedButton1->setToolTip(QStringLiteral("Добавить"));
    RxSpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    RxSpeedButton1->setMenu(PopupMenu1);
    RxSpeedButton1->setPopupMode(QToolButton::InstantPopup);
    RxSpeedButton1->setEnabled(false);
    ToolBar->addWidget(RxSpeedButton1);
    aEdit = new QAction(QStringLiteral("Редактировать"), this);
    aEdit->setVisible(false);
    connect(aEdit, &QAction::triggered, this, [this] { EditCurrent(); });
    aDel = new QAction(QStringLiteral("Удалить"), this);
    aDel->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    connect(aDel, &QAction::triggered, this, [this] { DelExecute(); });
    ToolBar->addAction(aEdit);
    ToolBar->addAction(aDel);
    root->addWidget(ToolBar);

    mtType = new ravel::ClientDataSet(this);
    mtType->addField(FIDType, ravel::FieldType::Integer);
    mtType->addField(FName, ravel::FieldType::String, 255);
    mtList = new ravel::ClientDataSet(this);
    mtList->addField(QStringLiteral("NN"), ravel::FieldType::Integer, 0, ravel::FieldKind::Calculated);
    mtList->addField(FID, ravel::FieldType::Integer);
    mtList->addField(FName, ravel::FieldType::String, 255);
    mtList->addField(FIDType, ravel::FieldType::Integer);
    mtList->addField(FTypeName, ravel::FieldType::String, 100);
    // The number is derived from the record position and not entered by appendRow or written by
    // SaveList.
    mtList->onCalcFields = [](ravel::ClientDataSet& ds) {
        ds.fieldByName(QStringLiteral("NN"))->setValue(ds.recNo());
    };

    RxDBGrid1 = new ravel::DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setDataSet(mtList);
    QVector<ravel::DataGridColumn> columns;
    for (const auto& [field, title] :
         {std::pair{QStringLiteral("NN"), QStringLiteral("№№")}, std::pair{FTypeName, QStringLiteral("Тип")},
          std::pair{FName, QStringLiteral("Наименование")}}) {
        ravel::DataGridColumn c;
        c.fieldName = field;
        c.title = title;
        columns.append(c);
    }
    RxDBGrid1->setColumns(columns);
    RxDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    RxDBGrid1->addAction(aDel);
    // Mouse events of a table view reach its viewport, so the filter has to sit there and not on
    // the grid itself.
    RxDBGrid1->view()->viewport()->installEventFilter(this);
    root->addWidget(RxDBGrid1, 1);

    // The key contains the window's object name, so that name must be set before this widget is
    // built; otherwise SaveList would later write under a different key.
    if (hasOwnerForm())
        LoadGridLayout(RxDBGrid1, layoutKey());
    updateState();
}

TfObjList::~TfObjList() = default;

bool TfObjList::hasOwnerForm() const {
    return parentWidget() != nullptr;
}

// Holds no business number, so one column layout serves the list for whichever business is shown.
QString TfObjList::layoutKey() const {
    return RegKeyPath() + QLatin1Char('\\') + window()->objectName() + QLatin1Char('\\') + objectName();
}

// The business number is joined straight to the object name, giving one stored list per business:
// with object name fObjList1 and business 5 the key ends in "fObjList15".
QString TfObjList::listKey() const {
    return RegKeyPath() + QLatin1Char('\\') + window()->objectName() + objectName() +
           QString::number(m_bsn.toInt());
}

void TfObjList::Init(quint16 kinds, const Value& bsn, int maxCount, bool saveInRegistry) {
    const bool sameBusiness = bsn.isNull() ? m_bsn.isNull() : sameId(bsn, m_bsn);
    // Repeating the call with the same business and kinds keeps the rows already listed, provided
    // the add button is enabled. Otherwise both data sets are rebuilt empty.
    if (sameBusiness && kinds == m_kinds && RxSpeedButton1->isEnabled())
        return;
    mtType->close();
    mtList->close();
    m_maxCount = maxCount;
    m_kinds = kinds;
    m_bsn = bsn;
    m_saveInRegistry = saveInRegistry;
    mtType->createDataSet();
    mtList->createDataSet();
    PopupMenu1->clear();
    for (int kind : MenuOrder) {
        // Bit number equals kind. A mask of 1060 = 1024 + 32 + 4 permits kinds 10, 5 and 2, which
        // MenuOrder puts in the order 2, 10, 5.
        if (!(kinds & (1u << kind)))
            continue;
        mtType->append();
        mtType->fieldByName(FIDType)->setValue(kind);
        mtType->fieldByName(FName)->setValue(KindName(kind));
        mtType->post();
        if (!KindName(kind).isEmpty())
            PopupMenu1->addAction(KindName(kind), this, [this, kind] { AddByChooser(kind); });
    }
    updateState();
    RxSpeedButton1->setEnabled(m_kinds != 0 && m_bsn.isNumeric() && m_bsn.toInt() > 0);
}

// Searches the kinds that Init registered, so the result is empty before Init has run or for a
// kind outside its mask.
QString TfObjList::typeName(int kind) const {
    if (!mtType->active())
        return {};
    for (int i = 0; i < mtType->recordCount(); ++i) {
        if (mtType->valueAt(i, mtType->fieldIndex(FIDType)).toInt() == kind)
            return mtType->valueAt(i, mtType->fieldIndex(FName)).toString();
    }
    return {};
}

// Creates the data set on demand, so rows can be added before Init. It makes no duplicate check;
// AddObject and AddByChooser call Contains first.
void TfObjList::appendRow(const Value& id, int kind, const QString& name, const QString& kindName) {
    if (!mtList->active())
        mtList->createDataSet();
    mtList->append();
    mtList->fieldByName(FID)->setValue(id);
    mtList->fieldByName(FIDType)->setValue(kind);
    mtList->fieldByName(FName)->setValue(name);
    mtList->fieldByName(FTypeName)->setValue(kindName);
    mtList->post();
    updateState();
}

// The pair of kind and id identifies a row, because ids of different kinds may coincide: account 7
// and warehouse 7 can both be listed. A successful locate can move the current row, which
// EditCurrent has to undo.
bool TfObjList::Contains(int kind, const Value& id) {
    if (!mtList->active())
        mtList->createDataSet();
    return mtList->locate(FIDType + QLatin1Char(';') + FID, {Value(kind), id});
}

// Adds an object known by id alone, asking the server for its name. The duplicate check comes
// first and saves that call. Kinds without a name method and ids for which the server returns an
// empty name are dropped silently.
void TfObjList::AddObject(int kind, const Value& id) {
    if (Contains(kind, id))
        return;
    const QString method = nameMethod(kind);
    if (method.isEmpty())
        return;
    QVector<Value> args{Value(id.toInt())};
    const QString name = DM->rsCA->call(method, args).toString();
    if (name.isEmpty())
        return;
    appendRow(id, kind, name, typeName(kind));
}

// Turns the six optional ids of the parameter set into rows, skipping null ones. The business is
// replaced without Init, so the permitted kinds, the menu and the row limit stay as they were.
void TfObjList::FillFromParamBlnc(const TParamBlnc& p) {
    m_bsn = p.id_business;
    const std::pair<int, const Value*> members[] = {{2, &p.id_Acc},        {10, &p.id_AccGroup},
                                                    {3, &p.id_Warehouse},  {11, &p.id_WHGroup},
                                                    {5, &p.id_ContrAgent}, {6, &p.id_CAGroup}};
    for (const auto& [kind, value] : members) {
        if (!value->isNull())
            AddObject(kind, *value);
    }
}

// Gives the ids of one kind joined by commas, such as "7,12" in row order. With no matching row
// the result is null and not an empty string, so callers can tell that there is no restriction by
// this kind.
void TfObjList::GetIDList(int kind, Value& list) const {
    list = Value();
    if (!mtList->active())
        return;
    QStringList ids;
    const int idCol = mtList->fieldIndex(FID);
    const int typeCol = mtList->fieldIndex(FIDType);
    for (int i = 0; i < mtList->recordCount(); ++i) {
        if (mtList->valueAt(i, typeCol).toInt() == kind)
            ids << QString::number(mtList->valueAt(i, idCol).toInt());
    }
    if (!ids.isEmpty())
        list = ids.join(QLatin1Char(','));
}

int TfObjList::Count() const {
    return mtList->active() ? mtList->recordCount() : 0;
}

void TfObjList::AddByChooser(int kind) {
    setEnabled(false);
    // The destructor enables the widget again on each way out: cancel, duplicate, success or an
    // exception from the dialog.
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enable{this};
    Value id;
    QString name;
    const Value bsn = m_bsn.isNull() ? Value(names::id::AllBusinesses) : m_bsn;
    if (!chooser()(kind, bsn, id, name))
        return;
    if (Contains(kind, id))
        return;
    appendRow(id, kind, name, typeName(kind));
}

// Replaces the object in the current row with another of the same kind, so the type name needs no
// update and the row count stays the same.
void TfObjList::EditCurrent() {
    if (Count() == 0)
        return;
    const int kind = static_cast<int>(mtList->fieldByName(FIDType)->asInteger());
    Value id = mtList->fieldByName(FID)->value();
    QString name;
    const Value bsn = m_bsn.isNull() ? Value(names::id::AllBusinesses) : m_bsn;
    const int recNo = mtList->recNo();
    // Choosing the object already in the row ends here too, since Contains finds that very row;
    // the effect is the same as cancelling.
    if (!chooser()(kind, bsn, id, name) || Contains(kind, id)) {
        mtList->setRecNo(recNo);
        return;
    }
    // Contains or the dialog may have moved the current row, and edit works on the current one, so
    // the position is put back first.
    mtList->setRecNo(recNo);
    mtList->edit();
    mtList->fieldByName(FID)->setValue(id);
    mtList->fieldByName(FName)->setValue(name);
    mtList->post();
}

// Removes the current row from this list after a confirmation that defaults to No; the object
// itself is not touched on the server.
void TfObjList::DelExecute() {
    if (Count() == 0)
        return;
    const QString text = QStringLiteral("Удалить группу ") + mtList->fieldByName(FTypeName)->asString() +
                         QStringLiteral(" \"") + mtList->fieldByName(FName)->asString() +
                         QStringLiteral("\"?");
    if (ravel::DialogService::confirm(text, ravel::MessageButton::Yes | ravel::MessageButton::No,
                                      ravel::MessageButton::No,
                                      QStringLiteral("Подтвердите удаление")) != ravel::MessageButton::Yes)
        return;
    mtList->deleteRecord();
    updateState();
}

void TfObjList::updateState() {
    const int count = Count();
    aDel->setEnabled(count > 0);
    aEdit->setEnabled(count > 0);
    // A limit of -1 means no limit. With a limit of 3 the button stays on at two rows and goes off
    // at the third, until a deletion brings the count down again.
    if (m_kinds != 0 && m_bsn.isNumeric() && m_bsn.toInt() > 0)
        RxSpeedButton1->setEnabled(m_maxCount == -1 || count < m_maxCount);
}

// Writes the rows as ID0, IDType0, Name0, ID1 and so on. It does nothing without a positive
// business number, a parent widget and the saving option given to Init.
void TfObjList::SaveList() {
    if (!m_bsn.isNumeric() || m_bsn.toInt() <= 0 || !hasOwnerForm() || !m_saveInRegistry)
        return;
    SaveGridLayout(RxDBGrid1, layoutKey());
    ravel::RegistryKey key;
    // The old key goes first because RestoreList reads until a number is missing: after shrinking
    // from three rows to two, a leftover ID2 would bring the deleted row back.
    key.deleteKey(listKey());
    if (!key.openKey(listKey(), true))
        return;
    const int idCol = mtList->fieldIndex(FID);
    const int typeCol = mtList->fieldIndex(FIDType);
    const int nameCol = mtList->fieldIndex(FName);
    for (int n = 0; n < Count(); ++n) {
        const QString suffix = QString::number(n);
        key.writeInteger(FID + suffix, mtList->valueAt(n, idCol).toInt());
        key.writeInteger(FIDType + suffix, mtList->valueAt(n, typeCol).toInt());
        key.writeString(FName + suffix, mtList->valueAt(n, nameCol).toString());
    }
    key.closeKey();
}

// Fills an empty list from the store and leaves a list that already has rows alone. Names come
// from the store without asking the server, so they are as old as the last save.
void TfObjList::RestoreList() {
    if (!m_bsn.isNumeric() || m_bsn.toInt() <= 0 || Count() > 0 || !hasOwnerForm() || !m_saveInRegistry)
        return;
    ravel::RegistryKey key;
    if (!key.openKey(listKey(), false)) {
        mtList->close();
        mtList->createDataSet();
        updateState();
        return;
    }
    for (int n = 0; key.valueExists(FID + QString::number(n)); ++n) {
        const QString suffix = QString::number(n);
        const int kind = static_cast<int>(key.readInteger(FIDType + suffix));
        // Skips rows of kinds that the current mask no longer permits, while the numbering runs on
        // to the next stored row.
        if (!(m_kinds & (1u << kind)))
            continue;
        appendRow(Value(key.readInteger(FID + suffix)), kind, key.readString(FName + suffix), typeName(kind));
    }
    // Appending leaves the last row current, so the list is set back to its top.
    if (mtList->active())
        mtList->first();
}

// A double click on a row opens the chooser for it and is consumed here; one on the empty area
// below the rows goes on to the default handling.
bool TfObjList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RxDBGrid1->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (RxDBGrid1->view()->indexAt(mouse->position().toPoint()).isValid()) {
            EditCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
