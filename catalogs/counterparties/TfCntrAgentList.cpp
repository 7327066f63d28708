/*
 * Shows the counterparties of one business and group, with the current row's comments in a second
 * grid below, and runs the actions on them. Init has to come first: it sets the query parameters
 * and opens the list dataset. A row change or a dataset reset goes through the replaceable
 * onDataChange handler to dsCAgentDataChange, which decides which actions are enabled and reloads
 * the comments. Adding, editing, deleting and regrouping end by closing and reopening the dataset,
 * so the row to return to is found again by id, not by position. Deleting and regrouping take
 * several marked rows; the other record actions use the current row.
 */
#include "catalogs/counterparties/TfCntrAgentList.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/CaContactsComments.h"
#include "catalogs/counterparties/CaFormCommon.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TParamBlnc.h"
#include "core/qdMyFunc.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using CaForm::makeAction;
using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

namespace {

// Key field of the list: locate, currentId and targetIds all read it, and the grid is set up with
// it.
const QString FId = QStringLiteral("id_ContrAgent");

} // namespace

TfCntrAgentList::TfCntrAgentList(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fCntrAgentList"));
    cdsCAgent = new ravel::ClientDataSet(this);
    cdsCAgent->setObjectName(QStringLiteral("cdsCAgent"));
    cdsCAComment = new ravel::ClientDataSet(this);
    cdsCAComment->setObjectName(QStringLiteral("cdsCAComment"));
    m_model.bindList(*cdsCAgent, *cdsCAComment);
    // Case-insensitive containment of the typed text in the name.
    cdsCAgent->onFilterRecord = [this](ravel::ClientDataSet& ds) {
        // m_filter is read at each call, so applyFilterText only has to change the member. Outer
        // spaces are dropped and both sides are upper-cased: " ab " keeps "Fabric", because
        // "FABRIC" contains "AB". An empty text accepts every row.
        const QString f = m_filter.trimmed().toUpper();
        return f.isEmpty() || ds.fieldByName(QStringLiteral("Name"))->asString().toUpper().contains(f);
    };

    aNew = makeAction(this, "aNew", CaTexts::aNew, false);
    aNew->setToolTip(CaTexts::aNew);
    aProperty = makeAction(this, "aProperty", CaTexts::aProperty, false);
    aProperty->setToolTip(CaTexts::aProperty);
    aDelete = makeAction(this, "aDelete", CaTexts::aDelete, false);
    aRefreshe = makeAction(this, "aRefreshe", CaTexts::aRefreshe, true);
    aB2 = makeAction(this, "aB2", QStringLiteral("Взаиморасчеты"), false);
    aMovGoods = makeAction(this, "aMovGoods", QStringLiteral("Движение товаров"), false);
    aSetGrp = makeAction(this, "aSetGrp", QStringLiteral("Поместить в группу"), false);
    aSelAll = makeAction(this, "aSelAll", QStringLiteral("Выделить все"), true);
    CaForm::addSelectAllShortcut(this, aSelAll);
    aExcelExp = makeAction(this, "aExcelExp", CaTexts::aExcelExp, false);

    ToolBar1 = CaForm::listToolBar(this, aNew, aProperty, aDelete, aRefreshe);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aB2);

    FilterPanel = CaForm::filterPanel(this, FilterEdit);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));

    RxDBGrid1 = new ravel::DataGrid(this);
    CaForm::setupListGrid(RxDBGrid1, cdsCAgent, FId);
    RxDBGrid1->setColumns(
        {CaContactsComments::gridColumn(QStringLiteral("Name"), QStringLiteral("Наименование")),
         CaContactsComments::gridColumn(QStringLiteral("CAGroupName"), QStringLiteral("Группа"))});
    // Blocked counterparties are grey and struck through.
    RxDBGrid1->setRowStyleFunction([this](int row, ravel::DataGridRowStyle& style) {
        // The field index is looked up for each row, so none is held across a reopen of the
        // dataset. The two bounds checks come before valueAt, which is then not asked for a
        // missing field or a row past the visible ones.
        const int f = cdsCAgent->fieldIndex(QStringLiteral("Disabled"));
        if (f >= 0 && row < cdsCAgent->visibleRowCount() && cdsCAgent->valueAt(row, f).toBool()) {
            style.foreground = Qt::gray;
            style.strikeOut = true;
        }
    });
    // A table view receives its mouse events on the viewport, so the filter sits there and
    // eventFilter compares with the same object.
    RxDBGrid1->view()->viewport()->installEventFilter(this);
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu = new QMenu(this);
    PopupMenu->addActions({aNew, aDelete, aExcelExp});
    PopupMenu->addSeparator();
    PopupMenu->addActions({aSelAll, aSetGrp});
    PopupMenu->addSeparator();
    PopupMenu->addActions({aB2, aMovGoods});
    PopupMenu->addSeparator();
    PopupMenu->addAction(aProperty);
    CaForm::popupMenuOnGrid(this, RxDBGrid1, PopupMenu);

    dbgComment = new ravel::DataGrid(this);
    dbgComment->setObjectName(QStringLiteral("dbgComment"));
    dbgComment->setReadOnly(true);
    dbgComment->setDataSet(cdsCAComment);
    dbgComment->setColumns(
        {CaContactsComments::gridColumn(QStringLiteral("Comment"), QStringLiteral("Комментарий"), 300)});
    CaContactsComments::styleCommentGrid(dbgComment, cdsCAComment);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    auto* top = new QWidget(Splitter1);
    auto* tl = new QVBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    tl->addWidget(ToolBar1);
    tl->addWidget(FilterPanel);
    // The stretch of 1 gives the grid the height left over by the tool bar and the filter panel.
    tl->addWidget(RxDBGrid1, 1);
    Splitter1->addWidget(top);
    Splitter1->addWidget(dbgComment);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    // Read once, here: a later change of the setting does not reach an existing list. The flag
    // also decides whether dsCAgentDataChange queries comments at all.
    m_showComments = DM && DM->settings.ShowComm;
    dbgComment->setVisible(m_showComments);

    // The connections below look up this member when they fire, so a host can replace it at any
    // time. A replacement that does not call dsCAgentDataChange leaves the actions, the status
    // text and the comments as they were.
    onDataChange = [this] { dsCAgentDataChange(); };
    connectGuarded(cdsCAgent, &ravel::ClientDataSet::currentChanged, this, [this] {
        if (onDataChange)
            onDataChange();
    });
    // A reset replaces the rows as a whole, so the same handler runs as for a move of the current
    // row.
    connectGuarded(cdsCAgent, &ravel::ClientDataSet::dataReset, this, [this] {
        if (onDataChange)
            onDataChange();
    });
    connectGuarded(FilterEdit, &QLineEdit::textChanged, this, [this] { applyFilterText(); });
    connectGuarded(aNew, &QAction::triggered, this, &TfCntrAgentList::newCA);
    connectGuarded(aProperty, &QAction::triggered, this, &TfCntrAgentList::editCA);
    connectGuarded(aDelete, &QAction::triggered, this, &TfCntrAgentList::deleteCA);
    connectGuarded(aRefreshe, &QAction::triggered, this, &TfCntrAgentList::refresh);
    connectGuarded(aSetGrp, &QAction::triggered, this, &TfCntrAgentList::setGroup);
    connectGuarded(aB2, &QAction::triggered, this, &TfCntrAgentList::settlements);
    connectGuarded(aMovGoods, &QAction::triggered, this, &TfCntrAgentList::goodsMovement);
    CaForm::connectGridActions(this, RxDBGrid1, aSelAll, aExcelExp, QStringLiteral("Контрагенты"), aProperty,
                               [this] { editCA(); });
}

TfCntrAgentList::~TfCntrAgentList() {
    // A list that never loaded its state must not save it, or its default layout would replace the
    // stored one. The grid still exists here, since Qt deletes child widgets later, in the base
    // destructor.
    if (!m_stateLoaded)
        return;
    CaForm::saveListState(this, RxDBGrid1, stateKey());
}

// The key contains the host window's object name: in a window named "fHost" it ends in
// "\fHost\TfCntrAgentList". Lists in different windows so keep separate layouts, while two in one
// window share one.
QString TfCntrAgentList::stateKey() const {
    QWidget* form = window();
    return RegKeyPath() + QLatin1Char('\\') + form->objectName() + QStringLiteral("\\TfCntrAgentList");
}

bool TfCntrAgentList::eventFilter(QObject* watched, QEvent* event) {
    // Moving the mouse with the left button down over a non-empty list starts a drag. Returning
    // true keeps the move from the table view, which would otherwise treat it as a selection
    // change.
    if (watched == RxDBGrid1->view()->viewport() && event->type() == QEvent::MouseMove) {
        auto* e = static_cast<QMouseEvent*>(event);
        if ((e->buttons() & Qt::LeftButton) && cdsCAgent->active() && !cdsCAgent->isEmpty()) {
            auto* drag = new QDrag(RxDBGrid1->view());
            auto* mime = new QMimeData;
            // The payload is the current id as decimal text, 42 as "42", even when several rows
            // are marked. The drag takes ownership of the mime data, and exec returns only when
            // the drag has ended.
            mime->setData(MimeCaCounterparty, QByteArray::number(currentId().toInt()));
            drag->setMimeData(mime);
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfCntrAgentList::Init(const Value& locate, const Value& business, const Value& disabled,
                           const Value& ownFilter, const Value& group, bool readOnly, bool showToolbar) {
    // The state is loaded once, and only when the list sits inside another window, because the key
    // is built from that window's name. Later calls of Init leave the layout as the user has it.
    if (!m_stateLoaded && window() != this) {
        m_stateLoaded = true;
        CaForm::loadListState(this, RxDBGrid1, stateKey());
    }
    m_business = business;
    m_disabled = disabled;
    // New counterparties start as not own, whatever ownFilter says; that argument only narrows the
    // query.
    m_ownForNew = false;
    m_group = group;
    // Creating needs a definite business: null and negative values disable the action, 0 and above
    // enable it. dsCAgentDataChange does not touch this action, so the choice holds until the next
    // Init.
    aNew->setEnabled(!business.isNull() && business.toInt() >= 0);
    m_readOnly = readOnly;
    m_showToolbar = showToolbar;
    ToolBar1->setVisible(showToolbar);

    // The parameters are changed while the dataset is closed and take effect with the open below.
    cdsCAgent->close();
    cdsCAgent->setParam(CaTexts::ParReturn, Value());
    cdsCAgent->setParam(CaTexts::ParBusiness, business);
    cdsCAgent->setParam(CaTexts::ParDisabled, disabled);
    cdsCAgent->setParam(CaTexts::ParIsOwn, ownFilter);
    cdsCAgent->setParam(CaTexts::ParCAGroup, group);
    cdsCAgent->setParam(CaTexts::ParUser, DM->id_User);
    cdsCAgent->open();
    // With a null id the current row stays where the open left it.
    if (!locate.isNull())
        this->locate(locate);
}

// A closed dataset gives false without being searched.
bool TfCntrAgentList::locate(const Value& id) {
    return cdsCAgent->active() && cdsCAgent->locate(FId, id);
}

// Null means there is no current row, either because the dataset is closed or because it has no
// rows. Callers test for null instead of repeating both checks.
Value TfCntrAgentList::currentId() const {
    if (!cdsCAgent->active() || cdsCAgent->isEmpty())
        return Value();
    return cdsCAgent->fieldByName(FId)->value();
}

void TfCntrAgentList::dsCAgentDataChange() {
    // Every action below depends on this flag. It also stands first in the aDelete condition, so
    // "Disabled" is not read when there is no row.
    const bool rows = cdsCAgent->active() && !cdsCAgent->isEmpty();
    aExcelExp->setEnabled(rows);
    aB2->setEnabled(rows);
    aMovGoods->setEnabled(rows && Openers::get().ShowMovCA_Adv.isSet());
    aProperty->setEnabled(rows && !m_readOnly);
    aSetGrp->setEnabled(rows && !m_readOnly);
    // A counterparty that is already disabled cannot be deleted again, so moving onto such a row
    // switches the action off.
    aDelete->setEnabled(rows && !m_readOnly &&
                        !cdsCAgent->fieldByName(QStringLiteral("Disabled"))->asBoolean());
    ShowStatus(QStringLiteral("Всего контрагентов: ") +
                   QString::number(cdsCAgent->active() ? cdsCAgent->recordCount() : 0),
               1, this);
    // The comments are queried again for each current row. Without a row the id sent is -1, and
    // closing first drops the comments of the previous row.
    if (m_showComments) {
        cdsCAComment->close();
        cdsCAComment->setParam(CaTexts::ParContrAgent, rows ? currentId() : Value(-1));
        cdsCAComment->open();
    }
}

// The text is stored first because the filter handler reads m_filter. Switching filtering off and
// on again makes the rows be judged by the new text; text made only of spaces leaves it off.
void TfCntrAgentList::applyFilterText() {
    m_filter = FilterEdit->text();
    cdsCAgent->setFiltered(false);
    if (!m_filter.trimmed().isEmpty())
        cdsCAgent->setFiltered(true);
}

// Up to one marked row means the current row; from two on, the marks count. Rows 2 and 5 marked
// give the ids found in those two rows. Positions are valid only until the dataset is reopened, so
// callers take the ids before changing anything. On an empty list the result is one null id, which
// is why callers check for rows first.
QVector<Value> TfCntrAgentList::targetIds() const {
    const QVector<int> marked = RxDBGrid1->selectedRows();
    if (marked.size() <= 1)
        return {currentId()};
    QVector<Value> ids;
    const int f = cdsCAgent->fieldIndex(FId);
    for (int row : marked)
        ids.append(cdsCAgent->valueAt(row, f));
    return ids;
}

// The grid contains its own view and viewport, and a focused or clicked widget may be one of
// those, so descendants count too. Null gives false.
bool TfCntrAgentList::isListGrid(const QWidget* widget) const {
    return widget && (widget == RxDBGrid1 || RxDBGrid1->isAncestorOf(widget));
}

QVector<int> TfCntrAgentList::markedRows() const {
    return RxDBGrid1->selectedRows();
}

// The disconnect removes what rowActivated ran on this object, so a second call replaces the
// earlier pick, and an empty pick leaves activation without effect. Init sets the tool bar's
// visibility again from showToolbar, so a picker passes false there or calls this afterwards.
void TfCntrAgentList::usePicking(const std::function<void()>& pick) {
    ToolBar1->setVisible(false);
    disconnect(RxDBGrid1, &ravel::DataGrid::rowActivated, this, nullptr);
    if (pick)
        connectGuarded(RxDBGrid1, &ravel::DataGrid::rowActivated, this, [pick](int) { pick(); });
}

int TfCntrAgentList::commentHeight() const {
    return dbgComment->height();
}

void TfCntrAgentList::setCommentHeight(int height) {
    dbgComment->resize(dbgComment->width(), height);
}

// When isPPP is set, a counterparty can be created only inside a real group: a null, zero or
// negative group id throws before the window opens.
void TfCntrAgentList::newCA() {
    if (DM->isPPP && (m_group.isNull() || m_group.toInt() <= 0))
        throw ravel::Error(TxtCaOnlyOwnGroups);
    int id = -1;
    int business = static_cast<int>(m_business.toInt());
    if (!OpenCAProp(id, business, m_ownForNew.toBool(), m_group))
        return;
    if (onObjectsChanged)
        onObjectsChanged();
    // refresh() is not used here, since it would return to the row that was current before; the
    // list has to land on the new id.
    cdsCAgent->close();
    cdsCAgent->open();
    locate(Value(id));
}

// The own flag comes from the row being edited, while the business and the group are those of the
// last Init. The list is reread only when OpenCAProp reports true.
void TfCntrAgentList::editCA() {
    if (!cdsCAgent->active() || cdsCAgent->isEmpty())
        return;
    int id = static_cast<int>(currentId().toInt());
    int business = static_cast<int>(m_business.toInt());
    if (OpenCAProp(id, business, cdsCAgent->fieldByName(QStringLiteral("isOwn"))->asBoolean(), m_group))
        refresh();
}

void TfCntrAgentList::refresh() {
    if (!cdsCAgent->active())
        return;
    // The id is taken before the close, as there is no current row to ask afterwards. An empty
    // list searches for 0.
    const Value id = cdsCAgent->isEmpty() ? Value(0) : currentId();
    cdsCAgent->close();
    cdsCAgent->open();
    locate(id);
}

void TfCntrAgentList::refreshAndRecount() {
    if (onObjectsChanged)
        onObjectsChanged();
    refresh();
}

void TfCntrAgentList::deleteCA() {
    if (!cdsCAgent->active() || cdsCAgent->isEmpty())
        return;
    if (!CaForm::confirmDelete(static_cast<int>(RxDBGrid1->selectedRows().size()),
                               QStringLiteral("контрагента"), QStringLiteral("контрагентов")))
        return;
    // The ids are collected before the removal, while the marked positions still match the rows.
    // The lambda holds them by reference, so it has to run before this method returns.
    const QVector<Value> ids = targetIds();
    CaForm::refreshAfter([this, &ids] { m_model.remove(ids); }, [this] { refreshAndRecount(); });
}

void TfCntrAgentList::setGroup() {
    if (!cdsCAgent->active() || cdsCAgent->isEmpty() || !Openers::get().SelectCAGroup)
        return;
    Value chosen(-1);
    QString name;
    if (!Openers::get().SelectCAGroup(m_business, chosen, name, true, true, true))
        return;
    // A group, or "Без группы" sent as Null as the drop sends it; the other fixed nodes and business
    // nodes are no group to move into.
    const qint64 id = chosen.isNull() ? -1 : chosen.toInt();
    // Null and -1 both end as -1 and move the rows out of their group by sending Null. A chosen 12
    // stays 12 and is sent as it is, while 0 or -3 returns with nothing moved.
    if (id <= 0 && id != -1)
        return;
    const Value group = id > 0 ? Value(id) : Value();
    const QVector<Value> ids = targetIds();
    CaForm::refreshAfter(
        [this, &ids, &group] {
            // Lives only as long as this lambda, so it covers the move but not the reopening in
            // refreshAndRecount.
            ravel::ControlsDisabler quiet(*cdsCAgent);
            m_model.moveToGroup(ids, group);
        },
        [this] { refreshAndRecount(); });
}

void TfCntrAgentList::settlements() {
    if (!Openers::get().ShowBalance_v2 || currentId().isNull())
        return;
    TParamBlnc p;
    // The defaults are filled in first, so the counterparty set on the next line is not
    // overwritten.
    InitParamBlnc(p);
    p.id_ContrAgent = currentId();
    Openers::get().ShowBalance_v2(p);
}

// Does nothing when no opener is registered or there is no current row. Unlike settlements, it
// passes the list's business along with the counterparty.
void TfCntrAgentList::goodsMovement() {
    if (!Openers::get().ShowMovCA_Adv || currentId().isNull())
        return;
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = m_business;
    p.id_ContrAgent = currentId();
    Openers::get().ShowMovCA_Adv(5, p);
}

#include "moc_TfCntrAgentList.cpp"
