/*
 * Puts a tool bar and a grid around an ObjListModel: the grid shows the model's mtList, and
 * adding, editing and deleting go through the model. Init turns the kinds the model accepts into
 * menu items; each item runs the shared chooser and passes the picked id and name to the model.
 * Operations that can change the number of rows end in updateState, which works out the enabled
 * commands afresh. Grid layout and rows are stored under keys built from the window's and the
 * frame's object names, so both names must be the same when saving and when restoring.
 */
#include "catalogs/admin/TfObjList.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/base/model/CatalogFields.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

QString TfObjList::KindName(int kind) {
    return ObjListModel::kindName(kind);
}

// Hands out a reference to a function-local static, so assigning to it replaces the choosers for
// every list in the process, not just for one frame.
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
            // With no current object the type goes in as 0; otherwise it matches the id, so both
            // describe the same selection.
            obj.ObjType = static_cast<quint8>(id.isNull() ? 0 : kind);
            // A business that is not a number, Null for one, opens the chooser over all
            // businesses.
            const int business = bsn.isNumeric() ? static_cast<int>(bsn.toInt()) : names::id::AllBusinesses;
            // The mask carries the single bit of the asked kind: kind 5 gives 32 and kind 8 gives
            // 256, which is why it needs 16 bits while the kind itself fits in 8.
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
        // A kind without a chooser answers like a cancel, so the callers leave the list as it is.
        default:
            return false;
        }
    };
    return fn;
}

TfObjList::TfObjList(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fObjList1"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    RxSpeedButton1 = new QToolButton(ToolBar);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->setToolTip(QStringLiteral("Добавить"));
    RxSpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    RxSpeedButton1->setMenu(PopupMenu1);
    RxSpeedButton1->setPopupMode(QToolButton::InstantPopup);
    RxSpeedButton1->setEnabled(false);
    ToolBar->addWidget(RxSpeedButton1);
    m_actions.aEdit = new QAction(QStringLiteral("Редактировать"), this);
    m_actions.aEdit->setObjectName(QStringLiteral("aEdit"));
    m_actions.aEdit->setVisible(false);
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, [this] { EditCurrent(); });
    m_actions.aDel = new QAction(QStringLiteral("Удалить"), this);
    m_actions.aDel->setObjectName(QStringLiteral("aDel"));
    m_actions.aDel->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    connectGuarded(m_actions.aDel, &QAction::triggered, this, [this] { DelExecute(); });
    ToolBar->addAction(m_actions.aEdit);
    ToolBar->addAction(m_actions.aDel);
    root->addWidget(ToolBar);

    RxDBGrid1 = new ravel::DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setDataSet(&m_model.mtList);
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
    RxDBGrid1->addAction(m_actions.aDel);
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there to see
    // the double click.
    RxDBGrid1->view()->viewport()->installEventFilter(this);
    root->addWidget(RxDBGrid1, 1);

    // Without a parent, window() is this frame itself and the key would name no host window, so
    // nothing is loaded.
    if (hasOwnerForm())
        LoadGridLayout(RxDBGrid1, layoutKey());
    updateState();
}

TfObjList::~TfObjList() = default;

bool TfObjList::hasOwnerForm() const {
    return parentWidget() != nullptr;
}

// The layout is shared by all businesses: frame "fObjList1" in a window "fRep" gives the registry
// path followed by \fRep\fObjList1.
QString TfObjList::layoutKey() const {
    return RegKeyPath() + QLatin1Char('\\') + window()->objectName() + QLatin1Char('\\') + objectName();
}

// The rows are kept per business, and the window name, frame name and business number are joined
// without separators: "fRep", "fObjList1" and business 3 end in \fRepfObjList13. Changing this
// format would orphan the lists already stored.
QString TfObjList::listKey() const {
    return RegKeyPath() + QLatin1Char('\\') + window()->objectName() + objectName() +
           QString::number(m_model.business().toInt());
}

// When the model refuses the setup, the old menu and button states stay as they are.
void TfObjList::Init(quint16 kinds, const Value& bsn, int maxCount, bool saveInRegistry) {
    if (!m_model.init(kinds, bsn, maxCount, saveInRegistry))
        return;
    PopupMenu1->clear();
    // The kind is captured by value because the menu item fires long after this loop variable is
    // gone.
    for (int kind : m_model.menuKinds())
        PopupMenu1->addAction(KindName(kind), this, [this, kind] { AddByChooser(kind); });
    updateState();
}

bool TfObjList::Contains(int kind, const Value& id) {
    return m_model.contains(kind, id);
}

void TfObjList::AddObject(int kind, const Value& id) {
    if (m_model.addObject(kind, id))
        updateState();
}

void TfObjList::FillFromParamBlnc(const TParamBlnc& p) {
    m_model.fillFromParamBlnc(p);
    updateState();
}

void TfObjList::GetIDList(int kind, Value& list) const {
    list = m_model.idList(kind);
}

int TfObjList::Count() const {
    return m_model.count();
}

void TfObjList::AddByChooser(int kind) {
    // The frame is disabled while the chooser runs, so no second command can start from its
    // buttons. The local guard enables it again on every way out, including a cancel and an
    // exception.
    setEnabled(false);
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enable{this};
    // Null tells the chooser that there is no current object to start from.
    Value id;
    QString name;
    if (!chooser()(kind, m_model.chooserBusiness(), id, name))
        return;
    if (m_model.addChosen(kind, id, name))
        updateState();
}

void TfObjList::EditCurrent() {
    if (Count() == 0)
        return;
    const int kind = m_model.currentKind();
    Value id = m_model.currentId();
    QString name;
    // The row number is taken before the chooser opens, because the current row may be another one
    // by the time it closes. A cancel goes back to this row, and a choice replaces exactly this
    // row.
    const int recNo = m_model.currentRow();
    if (!chooser()(kind, m_model.chooserBusiness(), id, name)) {
        m_model.mtList.setRecNo(recNo);
        return;
    }
    m_model.replaceRow(recNo, id, name);
}

void TfObjList::DelExecute() {
    if (Count() == 0)
        return;
    // No is the default button, and any answer other than Yes keeps the row.
    if (ravel::DialogService::confirm(
            m_model.deleteQuestion(), ravel::MessageButton::Yes | ravel::MessageButton::No,
            ravel::MessageButton::No, CaTexts::CapConfirmDelete) != ravel::MessageButton::Yes)
        return;
    m_model.deleteCurrent();
    updateState();
}

// Must run after each change of the row count or of the setup. Editing and deleting need at least
// one row, while adding depends on the model's own canAdd.
void TfObjList::updateState() {
    const int count = Count();
    m_actions.aDel->setEnabled(count > 0);
    m_actions.aEdit->setEnabled(count > 0);
    RxSpeedButton1->setEnabled(m_model.canAdd());
}

// The layout is written only together with the rows, so a list that is not kept in the store saves
// neither.
void TfObjList::SaveList() {
    if (!m_model.keepsInStore() || !hasOwnerForm())
        return;
    SaveGridLayout(RxDBGrid1, layoutKey());
    m_model.saveTo(listKey());
}

void TfObjList::RestoreList() {
    if (!hasOwnerForm())
        return;
    m_model.restoreFrom(listKey());
    updateState();
}

void TfObjList::focusList() {
    RxDBGrid1->view()->setFocus();
}

// There is no way back from this mode. Hiding the tool bar and the menu does not stop double
// clicks, so the flag makes eventFilter swallow them.
void TfObjList::setViewOnly() {
    m_viewOnly = true;
    ToolBar->setVisible(false);
    RxDBGrid1->setContextMenuPolicy(Qt::NoContextMenu);
}

bool TfObjList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RxDBGrid1->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (m_viewOnly)
            return true;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a double click on a real cell edits and is consumed; one on the empty area below
        // the rows goes on to the base class.
        if (RxDBGrid1->view()->indexAt(mouse->position().toPoint()).isValid()) {
            EditCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_TfObjList.cpp"
