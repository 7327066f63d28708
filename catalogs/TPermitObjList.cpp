/*
 * Edits a list of permitted objects kept in the in-memory dataset mtList, where a row is
 * identified by its kind and id together. Rows come from the add menu through ChooseAndAdd() or
 * from code through AddObject(); both refuse duplicates and end in appendRow(), which refreshes
 * the buttons and emits changed(). Init() must come first, since it sets the kinds, business and
 * limit that the add button depends on. The free functions at the end translate between kinds and
 * permission columns, fill two such lists from the server and open the rights of a group.
 */
#include "catalogs/TPermitObjList.h"

#include "core/MainOpeners.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Describes one kind of object: its menu caption, the server method that turns an id into a name,
// and the registered picker with its argument. For SelectUnivObject the argument is the bit
// numbered by the kind (kind 5 gives 0x20); for SelectUnGroup it is the kind itself. Captions are
// UTF-8 bytes and need fromUtf8.
struct KindDef {
    int kind;
    const char* caption;
    const char* nameMethod;
    const char* picker;
    int pickerArg;
};

// In the order of the add menu.
const KindDef Kinds[] = {
    {2, "Счет", "GetAccName", "SelectUnivObject", 0x4},
    {10, "Группа счетов", "GetAccGroupName", "SelectUnGroup", 10},
    {3, "Склад", "GetWHName", "SelectUnivObject", 0x8},
    {11, "Группа складов", "GetWHGroupName", "SelectUnGroup", 11},
    {5, "Контрагент", "GetCAName", "SelectUnivObject", 0x20},
    {6, "Группа контрагентов", "GetCAGroupName", "SelectCAGroup", 0},
};

// Gives nullptr for a kind outside the table, which callers must check before using the result.
const KindDef* kindDef(int kind) {
    for (const KindDef& k : Kinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

} // namespace

TPermitObjList::TPermitObjList(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    btnAdd = new QToolButton(ToolBar);
    btnAdd->setObjectName(QStringLiteral("RxSpeedButton1"));
    btnAdd->setText(QStringLiteral("Добавить"));
    btnAdd->setToolTip(QStringLiteral("Добавить"));
    btnAdd->setPopupMode(QToolButton::InstantPopup);
    addMenu = new QMenu(btnAdd);
    btnAdd->setMenu(addMenu);
    ToolBar->addWidget(btnAdd);
    aDel = new QAction(QStringLiteral("Удалить"), this);
    aDel->setObjectName(QStringLiteral("aDel"));
    ToolBar->addAction(aDel);
    connect(aDel, &QAction::triggered, this, [this] { DelExecute(); });
    layout->addWidget(ToolBar);

    mtList = new ClientDataSet(this);
    // ID and IDType get no grid column below, but they form the identity of a row and are what
    // Objects() returns.
    mtList->addField(QStringLiteral("ID"), FieldType::Integer);
    mtList->addField(QStringLiteral("Name"), FieldType::String, 255);
    mtList->addField(QStringLiteral("IDType"), FieldType::Integer);
    mtList->addField(QStringLiteral("TypeName"), FieldType::String, 100);
    mtList->createDataSet();
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("RxDBGrid1"));
    grid->setReadOnly(true);
    grid->setDataSet(mtList);
    DataGridColumn type, name;
    type.fieldName = QStringLiteral("TypeName");
    type.title = QStringLiteral("Тип");
    name.fieldName = QStringLiteral("Name");
    name.title = QStringLiteral("Наименование");
    grid->setColumns({type, name});
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addAction(aDel);
    layout->addWidget(grid, 1);
    updateActions();
}

TPermitObjList::~TPermitObjList() = default;

// Starts over with an empty list, without emitting changed(). A negative maxCount means no limit.
// Menu entries follow the order of the table, not that of the kinds passed in, and kinds missing
// from the table are ignored.
void TPermitObjList::Init(const QVector<int>& kinds, const Value& bsn, int maxCount) {
    mtList->emptyDataSet();
    m_kinds = kinds;
    m_bsn = bsn;
    m_maxCount = maxCount;
    // Clearing also deletes the actions the menu owns, so connections from an earlier Init() do
    // not pile up.
    addMenu->clear();
    for (const KindDef& k : Kinds) {
        if (!kinds.contains(k.kind))
            continue;
        QAction* item = addMenu->addAction(QString::fromUtf8(k.caption));
        const int kind = k.kind;
        // Decided once, here: a picker registered later stays disabled in this menu until the next
        // Init().
        item->setEnabled(static_cast<bool>(MainOpeners::picker(QLatin1String(k.picker))));
        connect(item, &QAction::triggered, this, [this, kind] { ChooseAndAdd(kind); });
    }
    updateActions();
}

// Takes away the tool bar and the context menu, the user's ways to change the list; AddObject()
// keeps working, so a read-only list can still be filled.
void TPermitObjList::setEditable(bool editable) {
    ToolBar->setVisible(editable);
    grid->setContextMenuPolicy(editable ? Qt::ActionsContextMenu : Qt::NoContextMenu);
}

// Both parts must match: account 15 (kind 2) and warehouse 15 (kind 3) are different entries. An
// empty lookup result means no such row.
bool TPermitObjList::Contains(int kind, qint64 id) const {
    return !mtList->lookup(QStringLiteral("IDType;ID"), {kind, id}, QStringLiteral("ID")).isNull();
}

int TPermitObjList::Count() const {
    return mtList->active() ? mtList->recordCount() : 0;
}

QVector<QPair<int, qint64>> TPermitObjList::Objects() const {
    QVector<QPair<int, qint64>> out;
    const int kind = mtList->fieldIndex(QStringLiteral("IDType"));
    const int id = mtList->fieldIndex(QStringLiteral("ID"));
    // Reads by row index, so the current row of the grid does not move.
    for (int r = 0; r < mtList->visibleRowCount(); ++r)
        out.append({static_cast<int>(mtList->valueAt(r, kind).toInt()), mtList->valueAt(r, id).toInt()});
    return out;
}

// Does not look for duplicates; callers check Contains() first.
void TPermitObjList::appendRow(int kind, qint64 id, const QString& name) {
    const KindDef* def = kindDef(kind);
    mtList->append();
    mtList->fieldByName(QStringLiteral("ID"))->setValue(id);
    mtList->fieldByName(QStringLiteral("Name"))->setValue(name);
    mtList->fieldByName(QStringLiteral("IDType"))->setValue(kind);
    // The type name stays blank for a kind that Init() did not allow, though the row itself is
    // added.
    mtList->fieldByName(QStringLiteral("TypeName"))
        ->setValue(def && m_kinds.contains(kind) ? QString::fromUtf8(def->caption) : QString());
    mtList->post();
    // The buttons are brought up to date before the signal, so its receivers see the new state.
    updateActions();
    Q_EMIT changed();
}

// Adds a known object without asking the user. An unknown kind, a duplicate or an id for which the
// server returns an empty name is dropped silently. maxCount is not checked here, as it only
// governs the add button.
void TPermitObjList::AddObject(int kind, qint64 id) {
    const KindDef* def = kindDef(kind);
    if (!def || Contains(kind, id))
        return;
    // Asked after the duplicate check, which spares a server call for an object already listed.
    const QString name = DM->rsCA->call(QLatin1String(def->nameMethod), {id}).toString();
    if (name.isEmpty())
        return;
    appendRow(kind, id, name);
}

void TPermitObjList::ChooseAndAdd(int kind) {
    const KindDef* def = kindDef(kind);
    const MainOpeners::Picker choose = def ? MainOpeners::picker(QLatin1String(def->picker)) : nullptr;
    if (!choose)
        return;
    // The list is blocked while the picker is open, so no second choice or deletion can start from
    // it.
    setEnabled(false);
    int id = -1;
    QString name;
    const bool chosen =
        choose(this, def->pickerArg, m_bsn.isNull() ? Value(-13) : m_bsn, id, name);
    setEnabled(true);
    // Choosing an object already listed changes nothing and emits no signal. The name comes from
    // the picker, so no server call is needed.
    if (chosen && !Contains(kind, id))
        appendRow(kind, id, name);
}

void TPermitObjList::DelExecute() {
    if (Count() == 0)
        return;
    const QString text = QStringLiteral("Удалить группу ") +
                         mtList->fieldByName(QStringLiteral("TypeName"))->value().toString() +
                         QStringLiteral(" \"") + mtList->fieldByName(QStringLiteral("Name"))->value().toString() +
                         QStringLiteral("\"?");
    // "No" is the default button, and any answer other than "Yes" keeps the row.
    if (DialogService::show(MessageKind::Warning, QStringLiteral("Подтвердите удаление"), text,
                            MessageButton::Yes | MessageButton::No, MessageButton::No, this) != MessageButton::Yes)
        return;
    mtList->deleteRecord();
    updateActions();
    Q_EMIT changed();
}

void TPermitObjList::updateActions() {
    const int count = Count();
    aDel->setEnabled(count > 0);
    // Adding needs at least one kind, a positive business and room under the limit. With maxCount
    // 1 the button goes off after the first row and returns when it is deleted; with 0 it never
    // comes on.
    btnAdd->setEnabled(!m_kinds.isEmpty() && !m_bsn.isNull() && m_bsn.toInt() > 0 &&
                       (m_maxCount < 0 || count < m_maxCount));
}

namespace {

// The order matters to PermitKind(), where a later column wins over an earlier one.
const std::pair<int, const char*> PermitFields[] = {
    {KindAcc, "id_Acc"}, {KindAccGroup, "id_Acc_Group"}, {KindCA, "id_ContrAgent"}, {KindCAGroup, "id_CAGroup"}};

} // namespace

// A kind without a permission column, such as a warehouse (3), gives an empty string.
QString PermitField(int kind) {
    for (const auto& [k, field] : PermitFields)
        if (k == kind)
            return QLatin1String(field);
    return QString();
}

// Looks at the current record only and gives 0 when no column is filled. With both id_Acc and
// id_CAGroup set, the result is KindCAGroup, the later of the two.
int PermitKind(const ClientDataSet& permits) {
    int kind = 0;
    for (const auto& [k, field] : PermitFields) {
        Field* f = permits.findField(QLatin1String(field));
        if (f && !f->value().isNull())
            kind = k;
    }
    return kind;
}

// Adds to the lists without emptying them, so Init() should have been called on both; it also
// supplies the kinds that the type names depend on. Each object added costs a server call for its
// name and emits changed().
void LoadPermits(ClientDataSet& permits, int group, const Value& business, TPermitObjList* acc,
                 TPermitObjList* ca) {
    permits.close();
    permits.setProvider(DM->rsCA, QStringLiteral("dsPermitGetList"));
    permits.setParam(QStringLiteral("@id_Group"), group);
    permits.setParam(QStringLiteral("@id_business"), business);
    permits.setParam(QStringLiteral("@CA"), true);
    permits.setParam(QStringLiteral("@ACC"), true);
    permits.open();
    for (permits.first(); !permits.eof(); permits.next()) {
        // Every filled column of a record yields an entry: account kinds go to acc, counterparty
        // kinds to ca.
        for (const auto& [kind, field] : PermitFields) {
            const Value id = permits.fieldByName(QLatin1String(field))->value();
            if (!id.isNull())
                (kind == KindAcc || kind == KindAccGroup ? acc : ca)->AddObject(kind, id.toInt());
        }
    }
    // The loop ends past the last record; going back gives callers a current one, which
    // PermitKind() reads.
    permits.first();
}

void OpenGroupRights(ClientDataSet& rights, int group, const Value& business, int has) {
    // Closed before the parameters change, so that open() fetches rows for the new group instead
    // of keeping the old ones.
    rights.close();
    rights.setProvider(DM->rsCA, QStringLiteral("dsGroupRights"));
    rights.setParam(QStringLiteral("@id_Group"), group);
    rights.setParam(QStringLiteral("@id_Business"), business);
    rights.setParam(QStringLiteral("@Has"), has);
    rights.open();
}
