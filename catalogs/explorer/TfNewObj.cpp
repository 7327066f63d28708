/*
 * Shows the catalog objects of one business that wait for approval and carries out the user's
 * commands on them. The rows live in one client data set shared by the grid, the icon delegates
 * and the command handlers. A mark changes only its row in that data set until SaveExecute passes
 * the marked rows to the model's approve and reloads the list. RefreshExecute takes the business
 * from the selector, sets it as a parameter and opens the data set, so without a chosen business
 * there are no rows to act on. The constructor wires everything first and restores the saved
 * window state last.
 */
#include "catalogs/explorer/TfNewObj.h"
#include "platform/ui/FlowToolBar.h"

#include "catalogs/base/BusinessWindowState.h"
#include "catalogs/base/model/CatalogFields.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/input/TPrgForm.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

namespace {

const QString FObjID = QStringLiteral("ObjID");
const QString FFlag = QStringLiteral("Flag");
constexpr int ApprovalFunc = ravel::func::CatalogApproval;

// Draws the kind icon of "ObjID" and the mark of "Flag" instead of their values.
class ImageDelegate : public QStyledItemDelegate {
public:
    // The frame is the parent because a Qt view does not take ownership of a delegate set on it.
    // The flag chooses between the mark column and the kind column.
    ImageDelegate(TfNewObj* frame, bool flag) : QStyledItemDelegate(frame), m_frame(frame), m_flag(flag) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // With text and icon blanked, the style still draws the cell's background, selection and
        // focus, and the icon goes on top afterwards.
        o.text.clear();
        o.icon = QIcon();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const ravel::ClientDataSet* ds = &m_frame->newObjects();
        // A repaint can arrive while the data set is closed or has no rows; the cell then keeps
        // its plain background.
        if (!ds->active() || ds->isEmpty())
            return;
        const int field = ds->fieldIndex(m_flag ? FFlag : FObjID);
        // Reads the row being painted, not the current record, so each cell shows its own value.
        const Value v = ds->valueAt(index.row(), field);
        QIcon icon;
        if (m_flag) {
            if (v.toBool())
                icon = m_frame->checkedImage;
        } else {
            // ObjID 5 gives image 3, the fourth icon of ilEM. KindImage answers -1 for an unknown
            // kind, and the range check below keeps that from indexing the vector.
            const int image = TfNewObj::KindImage(static_cast<int>(v.toInt()));
            if (image >= 0 && image < m_frame->ilEM.size())
                icon = m_frame->ilEM[image];
        }
        // The icon is 16 pixels wide and starts 2 pixels in, so the 22 pixel columns set in the
        // constructor leave 4 pixels free on the right.
        if (!icon.isNull())
            icon.paint(p, QRect(option.rect.left() + 2, option.rect.top() + 1, 16, 16));
    }

private:
    TfNewObj* m_frame;
    bool m_flag;
};

} // namespace

// The function object is static and returned by reference, so assigning to editor() replaces the
// editor for every frame in the process. The built-in one picks a dialog by kind and passes on its
// answer, which EditExecute takes as the sign to reload the list.
TfNewObj::EditorFn& TfNewObj::editor() {
    static EditorFn fn = [](int objId, const Value& id, const Value& bsn) {
        // The editors get a local copy of the id; anything they write into it is dropped when the
        // call returns.
        Value v = id;
        switch (objId) {
        case 2:
            return EditAccDetails(v, false, -1, -1);
        case 4:
            return EditWareHouseDetails(v, false, Value(-1), Value(-1));
        case 5: {
            Value ca, business;
            return OpenReprProp(v, ca, business);
        }
        case 6:
            return EditManufactDetails(v, false, Value(-1), Value(-1));
        case 8: {
            // This editor takes the id as a plain integer, and it is the only case that uses the
            // business passed in.
            qint64 ware = id.toInt();
            return EditWare(Value(-1), ware, bsn);
        }
        case 12:
            return EditWareCtg(v, Value(-1), Value(-1));
        // A kind without an editor answers false, so EditExecute does nothing further for it.
        default:
            return false;
        }
    };
    return fn;
}

// Maps three ranges of kinds onto the ten icons of ilEM: 1 to 3 become 0 to 2, 4 to 10 become 2 to
// 8, and 11 to 14 share 9. Kinds 3 and 4 therefore both show image 2. The results must stay in
// step with the order in which the constructor fills ilEM.
int TfNewObj::KindImage(int objId) {
    if (objId >= 1 && objId <= 3)
        return objId - 1;
    if (objId >= 4 && objId <= 10)
        return objId - 2;
    if (objId >= 11 && objId <= 14)
        return 9;
    return -1;
}

// Translates ObjID into the separate numbering ShowReLink expects: 4 becomes 3 and 5 becomes 7,
// while 2 and 8 keep their numbers. The 0 for other kinds makes ReLinkExecute return before it
// opens anything.
quint8 TfNewObj::RelinkKind(int objId) {
    switch (objId) {
    case 2:
        return 2;
    case 4:
        return 3;
    case 5:
        return 7;
    case 6:
        return 4;
    case 8:
        return 8;
    default:
        return 0;
    }
}

// DM is dereferenced for the model before the body runs, so the data module has to exist before a
// frame is created.
TfNewObj::TfNewObj(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fNewObj1"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto* panel1 = new QWidget(this);
    auto* panelLayout = new QHBoxLayout(panel1);
    fBsnSelector1 = new TfBsnSelector(panel1);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(Value(ApprovalFunc));
    panelLayout->addWidget(fBsnSelector1);
    root->addWidget(panel1);

    // Makes an action owned by the frame and routes its trigger to a member function. The
    // select-all pair and the exit command are built by hand below because they need an argument
    // or have no handler method.
    auto action = [this](const char* name, const QString& text, void (TfNewObj::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connectGuarded(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    m_actions.aEdit = action("aEdit", QStringLiteral("Редактировать"), &TfNewObj::EditExecute);
    m_actions.aDel = action("aDel", QStringLiteral("Удалить"), &TfNewObj::DelExecute);
    m_actions.aReLink = action("aReLink", QStringLiteral("Переназначить"), &TfNewObj::ReLinkExecute);
    m_actions.aRefresh = action("aRefresh", QStringLiteral("Обновить"), &TfNewObj::RefreshExecute);
    m_actions.aSave = action("aSave", QStringLiteral("Сохранить и обновить"), &TfNewObj::SaveExecute);
    m_actions.aSelOne = action("aSelOne", QStringLiteral("Выделить"), &TfNewObj::ToggleFlag);
    m_actions.aUnSelOne = action("aUnSelOne", QStringLiteral("Снять выделение"), &TfNewObj::ToggleFlag);
    m_actions.aSelAll = new QAction(QStringLiteral("Выделить все"), this);
    m_actions.aSelAll->setObjectName(QStringLiteral("aSelAll"));
    connectGuarded(m_actions.aSelAll, &QAction::triggered, this, [this] { SetAllFlags(true); });
    m_actions.aUnSelAll = new QAction(QStringLiteral("Снять выделение со всех"), this);
    m_actions.aUnSelAll->setObjectName(QStringLiteral("aUnSelAll"));
    connectGuarded(m_actions.aUnSelAll, &QAction::triggered, this, [this] { SetAllFlags(false); });
    m_actions.aExit = new QAction(QStringLiteral("Выход"), this);
    m_actions.aExit->setObjectName(QStringLiteral("aExit"));
    connectGuarded(m_actions.aExit, &QAction::triggered, this, [this] {
        // window() is the top-level widget that holds the frame, so the command closes the whole
        // form and not just this part of it.
        if (QWidget* form = window())
            form->close();
    });
    // These five work on the current row and stay disabled until updateActions finds rows.
    for (QAction* a :
         {m_actions.aEdit, m_actions.aDel, m_actions.aReLink, m_actions.aSelOne, m_actions.aUnSelOne})
        a->setEnabled(false);

    // Its buttons wrap onto a second row in a narrow window rather than hide «Удалить» behind an arrow.
    ToolBar1 = new ravel::FlowToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addAction(m_actions.aEdit);
    ToolBar1->addAction(m_actions.aDel);
    ToolBar1->addSeparator();
    ToolBar1->addAction(m_actions.aExit);
    root->addWidget(ToolBar1);

    FilterPanel = new QWidget(this);
    auto* filterLayout = new QHBoxLayout(FilterPanel);
    filterLayout->addWidget(new QLabel(QStringLiteral("Наименование:"), FilterPanel));
    FilterEdit = new QLineEdit(FilterPanel);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    filterLayout->addWidget(FilterEdit, 1);
    root->addWidget(FilterPanel);
    // textEdited fires for the user's typing but not for setText, so putting the upper-case text
    // back does not call this handler again. setText moves the cursor to the end, hence the saved
    // position; without it, typing in the middle of the text would jump. The filter runs last so
    // that it sees the final text.
    connectGuarded(FilterEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int pos = FilterEdit->cursorPosition();
        FilterEdit->setText(text.toUpper());
        FilterEdit->setCursorPosition(pos);
        FilterEditChange();
    });

    cdsNewObj = new ravel::ClientDataSet(this);
    cdsNewObj->setObjectName(QStringLiteral("cdsNewObj"));
    m_model.bindList(*cdsNewObj);
    // Approvals and deletions go through m_model, and nothing in this class sends a log of row
    // changes, so the marks need none.
    cdsNewObj->setLogChanges(false);
    // Keeps a row when its name contains the typed text, ignoring case and outer spaces: " ab "
    // becomes "AB" and matches "Cable". Empty text keeps every row. The text is read from the edit
    // at each call, so a new text takes effect only when the filter is run again, as
    // FilterEditChange does.
    cdsNewObj->onFilterRecord = [this](ravel::ClientDataSet& ds) {
        const QString text = FilterEdit->text().trimmed().toUpper();
        return text.isEmpty() || ds.fieldByName(FName)->asString().toUpper().contains(text);
    };
    cdsNewObj->setFiltered(true);

    RxDBGrid1 = new ravel::DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    // The grid itself edits nothing; marks change through ToggleFlag and SetAllFlags.
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setDataSet(cdsNewObj);
    // The order matters: the delegates and the click handler below address the mark as column 0
    // and the kind as column 1. A column inserted before them needs those numbers changed too.
    const std::pair<QString, QString> columns[] = {
        {FFlag, QStringLiteral(" ")},
        {FObjID, QStringLiteral(" ")},
        {QStringLiteral("ObjName"), QStringLiteral("Тип")},
        {FName, QStringLiteral("Наименование")},
        {QStringLiteral("ShortName"), QStringLiteral("Кор. наименование")},
        {QStringLiteral("ExtInfo"), QStringLiteral("Доп. информация")}};
    QVector<ravel::DataGridColumn> gridColumns;
    for (const auto& [field, title] : columns) {
        ravel::DataGridColumn c;
        c.fieldName = field;
        c.title = title;
        c.width = field == FFlag || field == FObjID ? 22 : 0;
        gridColumns.append(c);
    }
    RxDBGrid1->setColumns(gridColumns);
    RxDBGrid1->view()->setItemDelegateForColumn(0, new ImageDelegate(this, true));
    RxDBGrid1->view()->setItemDelegateForColumn(1, new ImageDelegate(this, false));
    root->addWidget(RxDBGrid1, 1);
    connectGuarded(RxDBGrid1, &ravel::DataGrid::titleClicked, this,
                   [this](int column, Qt::KeyboardModifiers) {
                       if (ravel::Field* f = RxDBGrid1->columnField(column))
                           SortByFieldClick(f);
                   });
    // ToggleFlag inverts the data set's current record and not the index given here, so it relies
    // on the click having made that row current.
    connectGuarded(RxDBGrid1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 0)
            ToggleFlag();
    });
    connectGuarded(RxDBGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { EditExecute(); });
    // Lets eventFilter see the key presses of the view before the view handles them.
    RxDBGrid1->view()->installEventFilter(this);
    // Reloads and row removals can leave the list empty or fill it, so the row commands are
    // checked again after both.
    connectGuarded(cdsNewObj, &ravel::ClientDataSet::dataReset, this, [this] { updateActions(); });
    connectGuarded(cdsNewObj, &ravel::ClientDataSet::rowRemoved, this, [this] { updateActions(); });

    // aRefresh and aSave are on neither this menu nor the toolbar; the owner can reach them
    // through actions().
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({m_actions.aEdit, m_actions.aDel});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({m_actions.aReLink, m_actions.aSelOne, m_actions.aUnSelOne});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({m_actions.aSelAll, m_actions.aUnSelAll});
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a point in the grid's own coordinates, while popup needs a screen position.
    connectGuarded(RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { PopupMenu1->popup(RxDBGrid1->mapToGlobal(p)); });

    const QStyle* s = style();
    // A position in this array is the number KindImage returns, 0 to 9, so reordering or removing
    // an entry changes the icon of a kind.
    const QStyle::StandardPixmap images[] = {
        QStyle::SP_ComputerIcon, QStyle::SP_DriveHDIcon,  QStyle::SP_DirIcon,  QStyle::SP_DirHomeIcon,
        QStyle::SP_DesktopIcon,  QStyle::SP_DriveNetIcon, QStyle::SP_FileIcon, QStyle::SP_DriveCDIcon,
        QStyle::SP_DriveFDIcon,  QStyle::SP_DirOpenIcon};
    for (QStyle::StandardPixmap image : images)
        ilEM.append(s->standardIcon(image));
    checkedImage = s->standardIcon(QStyle::SP_DialogApplyButton);

    // The owner's class names the grid layout key.
    m_layoutKey = RegKeyPath() + QLatin1Char('\\') +
                  QString::fromLatin1(parent ? parent->metaObject()->className() : "TfNewObj") +
                  QStringLiteral("\\TfNewObj");
    // The callback ignores the value it is given because RefreshExecute reads the business from
    // the selector itself.
    auto* state = new BusinessWindowState(
        fBsnSelector1, stateKey(),
        {[this] { LoadGridLayout(RxDBGrid1, m_layoutKey); }, [this](const Value&) { RefreshExecute(); }, {}});
    // Stays last: the callbacks handed over above use the grid, the layout key and the data set,
    // which must all be ready by then.
    state->restore();
}

// Runs before Qt deletes the child widgets, so the grid can still be read. The key stored by the
// constructor is used because a parent that is itself being destroyed no longer reports its own
// class name. The catch is needed since an exception leaving a destructor ends the program.
TfNewObj::~TfNewObj() {
    try {
        SaveGridLayout(RxDBGrid1, m_layoutKey);
    } catch (...) {
        // State that cannot be written is lost, never the window.
    }
}

// Unlike the grid layout key, this one leaves out the owner's class, so frames in different
// windows share the saved state.
QString TfNewObj::stateKey() const {
    return RegKeyPath() + QStringLiteral("\\TfNewObj");
}

// Changes the texts alone; object names and handlers stay the same.
void TfNewObj::useChoiceCaptions() {
    m_actions.aSelOne->setText(QStringLiteral("Выбрать"));
    m_actions.aUnSelOne->setText(QStringLiteral("Снять выбор"));
    m_actions.aSelAll->setText(QStringLiteral("Выбрать все"));
    m_actions.aUnSelAll->setText(QStringLiteral("Снять выбор со всех"));
}

void TfNewObj::Refresh() {
    RefreshExecute();
}

// Goes back to a remembered row by kind and id together, the pair that also identifies an object
// in the model's calls. A Null kind means the caller had no row to remember. The result of the
// search is not checked, so a row that has left the list raises no error here.
void TfNewObj::locatePair(const Value& objId, const Value& id) {
    if (!cdsNewObj->active() || objId.isNull())
        return;
    cdsNewObj->locate(FObjID + QLatin1Char(';') + FID, {objId, id});
}

// Reloads the list for the business now in the selector and tries to return to the same object.
// The current pair is read first because closing the data set discards the rows.
void TfNewObj::RefreshExecute() {
    Value objId, id;
    if (cdsNewObj->active() && !cdsNewObj->isEmpty()) {
        objId = cdsNewObj->fieldByName(FObjID)->value();
        id = cdsNewObj->fieldByName(FID)->value();
    }
    cdsNewObj->close();
    const Value bsn = fBsnSelector1->GetID_Bsn();
    cdsNewObj->setParam(QStringLiteral("@id_business"), bsn);
    // The chooser answers -1 when no business is chosen.
    if (bsn.isNumeric() && bsn.toInt() > 0) {
        // Without a chosen business the data set stays closed, which leaves the grid empty and
        // lets updateActions disable the row commands.
        cdsNewObj->open();
        locatePair(objId, id);
    }
    updateActions();
}

// Approves the marked rows one by one and then reloads the list. The current pair is saved up
// front because the loop moves the cursor through the data set.
void TfNewObj::SaveExecute() {
    if (!cdsNewObj->active())
        return;
    Value objId, id;
    if (!cdsNewObj->isEmpty()) {
        objId = cdsNewObj->fieldByName(FObjID)->value();
        id = cdsNewObj->fieldByName(FID)->value();
    }
    GridBeginUpdate(RxDBGrid1);
    // Its destructor does the closing work on the normal path and also when an approval throws
    // halfway, so the list is reloaded, the progress form closed and the grid's update block ended
    // in both cases. The row is located only after the reopening, since the old cursor is gone by
    // then.
    struct Finish {
        TfNewObj* f;
        Value objId, id;
        ~Finish() {
            // This can run while another exception is unwinding, and a throw leaving it would end
            // the program. A failed reload is therefore swallowed, and locatePair and
            // updateActions check whether the data set is active.
            try {
                // The business parameter is not set again, so the reload uses the business of the
                // last RefreshExecute.
                f->cdsNewObj->close();
                f->cdsNewObj->open();
            } catch (...) {
            }
            ClosePrgForm();
            GridEndUpdate(f->RxDBGrid1);
            f->locatePair(objId, id);
            f->updateActions();
        }
    } finish{this, objId, id};
    const int count = cdsNewObj->recordCount();
    int n = 0;
    for (cdsNewObj->first(); !cdsNewObj->eof(); cdsNewObj->next()) {
        // Progress counts every row visited, marked or not: with three rows and one mark it runs
        // from 1 to 3 while approve is called once.
        ShowPrgForm(this, ++n, count, TxtUpdatingData, -1, -1);
        if (cdsNewObj->fieldByName(FFlag)->asBoolean())
            m_model.approve(cdsNewObj->fieldByName(FID)->value(), cdsNewObj->fieldByName(FObjID)->value());
    }
}

void TfNewObj::ToggleFlag() {
    if (!cdsNewObj->active() || cdsNewObj->isEmpty())
        return;
    cdsNewObj->edit();
    ravel::Field* flag = cdsNewObj->fieldByName(FFlag);
    flag->setValue(!flag->asBoolean());
    cdsNewObj->post();
}

// Writes the same mark into each row the loop visits. The loop ends past the last row, so the
// record number is saved before it and put back after it, while the grid's update block is still
// open.
void TfNewObj::SetAllFlags(bool on) {
    if (!cdsNewObj->active() || cdsNewObj->isEmpty())
        return;
    const int recNo = cdsNewObj->recNo();
    GridBeginUpdate(RxDBGrid1);
    for (cdsNewObj->first(); !cdsNewObj->eof(); cdsNewObj->next()) {
        cdsNewObj->edit();
        cdsNewObj->fieldByName(FFlag)->setValue(on);
        cdsNewObj->post();
    }
    cdsNewObj->setRecNo(recNo);
    GridEndUpdate(RxDBGrid1);
}

void TfNewObj::EditExecute() {
    if (!cdsNewObj->active() || cdsNewObj->isEmpty())
        return;
    const int objId = static_cast<int>(cdsNewObj->fieldByName(FObjID)->asInteger());
    // editor() returns the replaceable function and the second pair of brackets calls it. The list
    // is read again only when the editor answers true.
    if (editor()(objId, cdsNewObj->fieldByName(FID)->value(), fBsnSelector1->GetID_Bsn()))
        RefreshExecute();
}

void TfNewObj::DelExecute() {
    if (!cdsNewObj->active() || cdsNewObj->isEmpty())
        return;
    const QString text =
        QStringLiteral("Удалить \"") + cdsNewObj->fieldByName(FName)->asString() + QStringLiteral(" \"?");
    // Any answer other than Yes, including closing the dialog, leaves the object alone.
    if (ravel::DialogService::show(ravel::MessageKind::Confirmation, QStringLiteral("Подтвердите удаление"),
                                   text, ravel::MessageButton::Yes | ravel::MessageButton::No) !=
        ravel::MessageButton::Yes)
        return;
    // The model is asked first, and the local row goes only when it reports success, so a refused
    // deletion leaves the row in the list without a reload.
    if (m_model.remove(cdsNewObj->fieldByName(FID)->value(), cdsNewObj->fieldByName(FObjID)->value()))
        cdsNewObj->deleteRecord();
    updateActions();
}

void TfNewObj::ReLinkExecute() {
    if (!cdsNewObj->active() || cdsNewObj->isEmpty())
        return;
    const quint8 kind = RelinkKind(static_cast<int>(cdsNewObj->fieldByName(FObjID)->asInteger()));
    if (kind == 0)
        return;
    // A true answer drops the row locally; m_model.remove is not called on this path.
    if (ShowReLink(static_cast<int>(cdsNewObj->fieldByName(FID)->asInteger()),
                   cdsNewObj->fieldByName(FName)->asString(), kind))
        cdsNewObj->deleteRecord();
    updateActions();
}

void TfNewObj::FilterEditChange() {
    if (!cdsNewObj->active())
        return;
    // Switching the filter off and on makes the data set test its rows again, because the
    // condition reads the edit and cannot notice a new text by itself.
    cdsNewObj->setFiltered(false);
    cdsNewObj->setFiltered(true);
    updateActions();
}

// One test decides for all five row commands. Handlers that change the rows call it at the end,
// and the handlers still check for rows themselves because they are public and can be called
// without an action.
void TfNewObj::updateActions() {
    const bool rows = cdsNewObj->active() && !cdsNewObj->isEmpty();
    for (QAction* a :
         {m_actions.aEdit, m_actions.aDel, m_actions.aReLink, m_actions.aSelOne, m_actions.aUnSelOne})
        a->setEnabled(rows);
}

// Space toggles the mark of the current row. The event type is tested before the cast, since only
// a key event may be read as QKeyEvent. Returning true stops the view from also acting on the key;
// everything else goes on to the base class.
bool TfNewObj::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RxDBGrid1->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ToggleFlag();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_TfNewObj.cpp"
