/*
 * Shows and edits the lines, warehouse, currency and comment of one ware operation, while its data
 * and the rules for changing it stay in m_model. LoadOper fills the model first and then the
 * controls; the handlers below ask the user through pickers and dialogs, pass the answer to the
 * model, and refresh copies the model's state back to the screen. The dataset's signals lead to
 * refresh as well, so a change of the lines updates the buttons without a call from the handler.
 * While refresh runs, m_syncing keeps the control handlers from writing the shown values back.
 * SaveWithConfirm is the last gate before saving: it checks, then lets the user confirm the
 * changes.
 */
#include "operations/ware/TfOperWare_FFF.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "core/IOper.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TSelectedObj.h"
#include "core/qdMyFunc.h"
#include "core/settings/GridLayout.h"
#include "operations/EditorParts.h"
#include "operations/TfOperOldData.h"
#include "operations/model/OperTexts.h"
#include "operations/ware/CommentEdit.h"
#include "operations/ware/WareFrameParts.h"
#include "operations/ware/WareLineColumns.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/ActionColumn.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

using namespace ravel;

// Builds the widgets and their connections only; the operation's values arrive with LoadOper. The
// parent may be null, in which case the grid's layout is neither loaded here nor saved in the
// destructor.
TfOperWare_FFF::TfOperWare_FFF(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fOperWare1"));
    pickObject = WareFrame::universalPicker();
    WareFrame::refuseGridAppends(m_model.cdsOperWare, m_model.insertGuard);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    // Made without a parent because addTab reparents the page, and the tab widget then owns it.
    fOperOldData1 = new TfOperOldData;
    PageControl1->addTab(fOperOldData1, OperTexts::TabSource);
    auto* data = new QWidget;
    PageControl1->addTab(data, OperTexts::TabData);
    auto* info = new QWidget;
    PageControl1->addTab(info, OperTexts::TabComment);
    auto* dl = new QVBoxLayout(data);

    P1 = new QWidget(data);
    auto* form = new QFormLayout(P1);
    // The panels of the page sit in its margins, not in margins of their own.
    form->setContentsMargins(0, 0, 0, 0);
    lblSrc = new QLabel(OperTexts::LblWarehouse, P1);
    // The name is shown, not typed: it changes through the picker behind BitBtn4, so the id and
    // the name in the header come from one choice.
    edSrcName = readOnlyEdit(P1);
    BitBtn4 = new QPushButton(QStringLiteral("..."), P1);
    BitBtn4->setFixedWidth(28);
    auto* row = new QHBoxLayout;
    row->addWidget(edSrcName, 1);
    row->addWidget(BitBtn4);
    form->addRow(lblSrc, row);
    edBusinessName = readOnlyEdit(P1);
    form->addRow(OperTexts::LblBusiness, edBusinessName);
    cbOperTypeIn = new QComboBox(P1);
    cbOperTypeIn->addItems({OperTexts::TypeIn, OperTexts::TypeOut});
    form->addRow(OperTexts::LblOperType, cbOperTypeIn);
    edCAName = readOnlyEdit(P1);
    form->addRow(OperTexts::LblCA, edCAName);
    edCorrect = readOnlyEdit(P1);
    form->addRow(OperTexts::LblCorrective, edCorrect);
    dl->addWidget(P1);

    auto* box = new QGroupBox(OperTexts::GrpWares, data);
    auto* gl = new QHBoxLayout(box);
    DBGridEh1 = new DataGrid(box);
    DBGridEh1->setMultiSelect(true);
    DBGridEh1->setDataSet(&m_model.cdsOperWare);
    gl->addWidget(DBGridEh1, 1);
    tbWare = new ActionColumn(box);
    Actions& a = m_actions;
    // The same method serves two commands: false here adds a line, while a double click on a ware
    // cell passes true to replace the ware of the current one.
    a.aAddWare = tbWare->addAction(OperTexts::ActAddWare, this, [this] { SelectWare(false); });
    a.aDelWare = tbWare->addAction(OperTexts::ActDelWare, this, &TfOperWare_FFF::aDelWareExecute);
    tbWare->addSeparator();
    a.aSumm = tbWare->addAction(OperTexts::ActSumm, this, &TfOperWare_FFF::EnterWareSum);
    a.aClearWare = tbWare->addAction(OperTexts::CapClear, this, &TfOperWare_FFF::aClearWareExecute);
    gl->addWidget(tbWare);
    dl->addWidget(box, 1);
    auto* comment = new QGroupBox(OperTexts::GrpComment, data);
    auto* cl = new QVBoxLayout(comment);
    mmComment = new CommentEdit(comment);
    cl->addWidget(mmComment);
    dl->addWidget(comment);
    P4 = new QWidget(data);
    auto* pl = new QHBoxLayout(P4);
    pl->setContentsMargins(0, 0, 0, 0);
    fCurSelector1 = new TfCurSelector(P4);
    pl->addWidget(fCurSelector1);
    dl->addWidget(P4);
    new QFormLayout(info);

    // Each object gets the name of its member, so that findChild and style sheets can reach it; a
    // control added to the frame needs its own entry here.
    const std::pair<QObject*, const char*> names[] = {{PageControl1, "PageControl1"},
                                                      {fOperOldData1, "fOperOldData1"},
                                                      {lblSrc, "lblSrc"},
                                                      {edSrcName, "edSrcName"},
                                                      {BitBtn4, "BitBtn4"},
                                                      {edBusinessName, "edBusinessName"},
                                                      {cbOperTypeIn, "cbOperTypeIn"},
                                                      {edCAName, "edCAName"},
                                                      {edCorrect, "edCorrect"},
                                                      {DBGridEh1, "DBGridEh1"},
                                                      {tbWare, "tbWare"},
                                                      {a.aAddWare, "aAddWare"},
                                                      {a.aDelWare, "aDelWare"},
                                                      {a.aSumm, "aSumm"},
                                                      {a.aClearWare, "aClearWare"},
                                                      {mmComment, "mmComment"},
                                                      {fCurSelector1, "fCurSelector1"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));

    connectGuarded(BitBtn4, &QPushButton::clicked, this, &TfOperWare_FFF::BitBtn4Click);
    connectGuarded(fCurSelector1, &TfCurSelector::currencyChanged, this, [this] {
        if (m_syncing)
            return;
        m_model.operCur = fCurSelector1->GetCurID();
        m_model.operCurName = fCurSelector1->GetCurName().toString();
    });
    // setPlainText emits textChanged too, so without the flag refresh would write the header's own
    // text back into the header.
    connectGuarded(mmComment, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            m_model.setHeader("OpComment", Value(mmComment->toPlainText()));
    });
    // Only the ware and measure cells react to activation. With no current column (-1) the name
    // stays empty, matches neither, and nothing happens.
    connectGuarded(DBGridEh1, &DataGrid::rowActivated, this, [this] {
        const int c = DBGridEh1->currentColumn();
        const QString col = c >= 0 ? DBGridEh1->column(c).fieldName : QString();
        if (col == u"WareName")
            SelectWare(true);
        else if (col == u"MeasureName")
            ChangeMeasure();
    });
    // Whether the line commands are enabled depends on the dataset being empty or not, so its
    // resets, state changes and removals each lead to refresh.
    for (auto sig : {&ClientDataSet::dataReset, &ClientDataSet::stateChanged})
        connectGuarded(&m_model.cdsOperWare, sig, this, [this] { refresh(); });
    connectGuarded(&m_model.cdsOperWare, &ClientDataSet::rowRemoved, this, [this] { refresh(); });
    if (parent)
        LoadEhGridLayout(DBGridEh1, layoutKey());
}

// The grid is still alive here, since child widgets are deleted later, in the QWidget destructor.
// Whatever saving the layout throws is dropped, because an exception leaving a destructor would
// end the program.
TfOperWare_FFF::~TfOperWare_FFF() {
    if (parentWidget())
        try {
            SaveEhGridLayout(DBGridEh1, layoutKey());
        } catch (...) {
        }
}

// The key holds the parent's class name, so each kind of owner window keeps its own grid layout:
// under a parent of class TfA it ends in "\TfA\TfOperWare_FFF". It dereferences the parent, so
// callers must first make sure there is one.
QString TfOperWare_FFF::layoutKey() const {
    return RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(parentWidget()->metaObject()->className()) +
           QStringLiteral("\\TfOperWare_FFF");
}

// The order matters: the model is loaded before anything reads its header, rows or read-only
// state, and refresh comes last to show the result.
void TfOperWare_FFF::LoadOper(const TOperParamz& params) {
    m_model.LoadOper(params);
    fOperOldData1->setRows(m_model.oldData.rows());
    const QVector<DataGridColumn> columns = wareGridColumns({});
    // Sums as every window writes them ("1 800,00"), typed plain; prices with the digits they hold, so
    // that the amount times the price as shown is the sum as shown; amounts as the ware editor shows them.
    for (const char* n : {"PriceOper", "SummSys", "PriceInv", "SummOper2"})
        if (Field* f = m_model.cdsOperWare.findField(QString::fromLatin1(n))) {
            // The first letter tells prices from sums: PriceOper and PriceInv take the unit shape,
            // SummSys and SummOper2 two fixed decimals. The edit formats leave out the group
            // separators and trailing zeros, so a sum of 1800 is edited as "1800".
            const bool unit = n[0] == 'P';
            f->setDisplayFormat(unit ? QString(DisplayFormat::UnitShape) : QStringLiteral("#,##0.00"));
            f->setEditFormat(unit ? QStringLiteral("0.####") : QStringLiteral("0.##"));
        }
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFooterRowCount(1);
    // Every column in view at the window's first size: the grid took its default width and showed three.
    int room = 4 + DBGridEh1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Runs after setColumns, because it adds up the widths of the columns just set; hidden ones
    // take no room.
    for (int i = 0; i < DBGridEh1->columnCount(); ++i)
        if (DBGridEh1->column(i).visible)
            room += DBGridEh1->columnWidth(i);
    // The cap keeps wide layouts from forcing the window open: a total of 660 gives a minimum of
    // 660, but 1100 gives 900 and the rest is scrolled to.
    DBGridEh1->setMinimumWidth(qMin(room, 900));
    // Disabling a panel disables its children as well, so this one call also blocks the warehouse
    // button.
    P1->setEnabled(!m_model.readOnly());
    P4->setEnabled(!m_model.readOnly());
    DBGridEh1->setReadOnly(m_model.readOnly());
    // The type is never chosen in this frame, whatever the mode: refresh sets the index from the
    // model.
    cbOperTypeIn->setEnabled(false);
    // Without a business in the header the currency selector is left as it is.
    if (!m_model.header("id_business").isNull()) {
        fCurSelector1->SetBusiness(static_cast<int>(m_model.header("id_business").toInt()), true, false);
        fCurSelector1->SetCurID(m_model.operCur);
    }
    // Pages are numbered in the order the constructor adds them: 0 is the source, 1 the data, 2
    // the comment.
    PageControl1->setCurrentIndex(1);
    // An id of -1 means a new operation, which is not marked even though its ReprID_Main may still
    // be null.
    if (m_model.GetOperID() != -1 && m_model.header("ReprID_Main").isNull())
        WareFrame::markUnlinked(lblSrc);
    refresh();
}

// Copies the model to the controls and must not change the dataset itself, whose signals call it
// again. A typeIndex of -1 leaves the type box with nothing selected.
void TfOperWare_FFF::refresh() {
    m_syncing = true;
    cbOperTypeIn->setCurrentIndex(m_model.typeIndex);
    edSrcName->setText(m_model.header("SrcName").toString());
    edBusinessName->setText(m_model.header("BusinessName").toString());
    edCAName->setText(m_model.header("ContrAgentName").toString());
    edCorrect->setText(m_model.header("Correct").toBool() ? OperTexts::Yes : OperTexts::No);
    // Replacing the text moves the cursor to the start and clears the undo history, so an equal
    // text is left alone; otherwise a refresh would disturb someone typing.
    if (mmComment->toPlainText() != m_model.header("OpComment").toString())
        mmComment->setPlainText(m_model.header("OpComment").toString());
    // Adding needs only the right to change lines; the other commands also need at least one line
    // to work on.
    const bool lines = !m_model.cdsOperWare.isEmpty();
    // Read only: the tool bar cannot change the lines either.
    m_actions.aAddWare->setEnabled(m_model.canChangeLines());
    m_actions.aDelWare->setEnabled(lines && m_model.canChangeLines());
    m_actions.aSumm->setEnabled(lines && m_model.canChangeLines());
    m_actions.aClearWare->setEnabled(lines && m_model.canChangeLines());
    m_syncing = false;
}

// When keepRefusal takes the message, no dialog is shown, but the focus still moves. A field not
// named below sends it to the grid.
void TfOperWare_FFF::showCheck(const ModelCheck& c) {
    if (!IOper::keepRefusal(this, c.caption, c.text))
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::None,
                            this);
    if (c.field == u"cbOperTypeIn")
        cbOperTypeIn->setFocus();
    else if (c.field == u"SrcName")
        BitBtn4->setFocus();
    else if (c.field == u"operCur")
        fCurSelector1->setFocus();
    else
        DBGridEh1->setFocus();
}

void TfOperWare_FFF::focusWarehouse() {
    BitBtn4->setFocus();
}

// False means that the check failed or the changes were not confirmed; the caller must then not
// save.
bool TfOperWare_FFF::SaveWithConfirm() {
    // Taken from the selector again before the check, so that CheckData judges the currency on
    // screen even if no change signal came.
    m_model.operCur = fCurSelector1->GetCurID();
    m_model.operCurName = fCurSelector1->GetCurName().toString();
    const ModelCheck c = m_model.CheckData();
    if (!c.passed()) {
        showCheck(c);
        return false;
    }
    // A frame inside a window that is not visible has nobody to ask, so passing the check is
    // enough.
    if (window() != this && !window()->isVisible())
        return true;
    // A new operation has no earlier state to list changes against.
    if (m_model.GetOperID() == -1)
        return true;
    return WareFrame::confirmChanges(this, m_model.changeList());
}

void TfOperWare_FFF::BitBtn4Click() {
    if (m_model.typeIndex < 0) {
        DialogService::show(MessageKind::Error, OperTexts::CapNoType, OperTexts::TxtNoType, MessageButton::Ok,
                            MessageButton::None, this);
        cbOperTypeIn->setFocus();
        return;
    }
    TSelectedObj sel;
    // The selection works both ways: it goes in with the present warehouse and comes back with the
    // chosen one. If the picker returns false, the model is left untouched.
    sel.ID = m_model.header("id_Warehouse");
    sel.ObjType = objkind::Warehouse;
    if (!pickObject(this, sel, 8, -1, 1, -1))
        return;
    m_model.setWarehouse(sel);
    // The business is read after setWarehouse, so the selector follows whatever the header holds
    // by then.
    fCurSelector1->SetBusiness(static_cast<int>(m_model.header("id_business").toInt()), true, false);
    refresh();
}

void TfOperWare_FFF::SelectWare(bool replace) {
    if (m_model.typeIndex < 0 || m_model.header("SrcName").toString().trimmed().isEmpty()) {
        // One dialog serves both refusals and a missing type goes first: with neither type nor
        // warehouse set, the user is told about the type.
        const bool type = m_model.typeIndex < 0;
        DialogService::show(MessageKind::Error, type ? OperTexts::CapNoType : WareTexts::CapNoOther,
                            type ? OperTexts::TxtNoType : WareTexts::TxtNoOther, MessageButton::Ok,
                            MessageButton::None, this);
        return;
    }
    TSelectedObj sel;
    // On an empty grid there is no current ware to start from, so the picker opens with an empty
    // selection even when replacing.
    if (replace && !m_model.cdsOperWare.isEmpty()) {
        sel.ID = m_model.cdsOperWare.fieldByName(QStringLiteral("id_Goods"))->value();
        sel.ObjType = objkind::Ware;
    }
    // Index 1 is the outgoing type, added second to the box, and takes id_Warehouse; otherwise
    // id_Warehouse_Ext is used. A null id reaches the picker as -1.
    const Value wh =
        m_model.typeIndex == 1 ? m_model.header("id_Warehouse") : m_model.header("id_Warehouse_Ext");
    if (!pickObject(this, sel, 256, static_cast<int>(m_model.header("id_business").toInt()), 0,
                    wh.isNull() ? -1 : static_cast<int>(wh.toInt())))
        return;
    // A refusal is reported as a ware already chosen, and the cursor goes to the ware column so
    // that another can be picked.
    if (!m_model.putWare(sel.ID, sel.Name, replace)) {
        DialogService::show(MessageKind::Warning, OperTexts::CapWareChosen, OperTexts::TxtWareAgainFFF,
                            MessageButton::Ok, MessageButton::None, this);
        DBGridEh1->setCurrentColumn(DBGridEh1->columnOfField(QStringLiteral("WareName")));
        return;
    }
    DBGridEh1->setCurrentColumn(DBGridEh1->columnOfField(QStringLiteral("WareName")));
    refresh();
}

void TfOperWare_FFF::ChangeMeasure() {
    ClientDataSet& ds = m_model.cdsOperWare;
    if (ds.isEmpty() || !m_model.canChangeLines())
        return;
    const std::optional<MeasureChoice> m = WareFrame::chooseMeasure(this, ds);
    // The steps run left to right and stop at the first false. Declining the price question
    // therefore keeps the new measure and only skips the ratio.
    if (m && m_model.setMeasure(m->id_Measure, m->shortName, m->koef) && WareFrame::askMeasurePrice(this))
        m_model.applyMeasureRatio();
}

void TfOperWare_FFF::EnterWareSum() {
    ClientDataSet& ds = m_model.cdsOperWare;
    // A line with an amount of 0 is passed over without asking: no price multiplied by 0 could
    // give the sum entered.
    if (ds.isEmpty() || ds.fieldByName(QStringLiteral("AmountOper"))->value().toDouble() == 0)
        return;
    QString text =
        DisplayFormat::formatValue(ds.fieldByName(QStringLiteral("SummOper2"))->value(), QString());
    if (!InputBoxEx(WareTexts::CapWareSum + WareFrame::quotedWareName(ds), OperTexts::LblSumm, text,
                    QString(), true, this))
        return;
    double sum = 0;
    // Text that does not read as a number leaves the line as it was.
    if (NumberParser().readDouble(text, &sum) == NumberParser::Status::Number)
        m_model.setWareSum(sum);
}

void TfOperWare_FFF::aDelWareExecute() {
    ClientDataSet& ds = m_model.cdsOperWare;
    // Asked again here, so the rule holds even if the method is reached other than through the
    // enabled button.
    if (!m_model.canDelete())
        return;
    const QString text = WareTexts::TxtAskDelete + WareFrame::quotedWareName(ds) + QLatin1Char('?');
    // Anything but Yes, including closing the dialog, keeps the line. The question names the
    // current line, and that is the one deleted, even when several are selected.
    if (DialogService::show(MessageKind::Confirmation, OperTexts::CapAskDelete, text,
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) == MessageButton::Yes)
        m_model.deleteCurrent();
}

void TfOperWare_FFF::aClearWareExecute() {
    if (WareFrame::askClearLines(this))
        m_model.clear();
}

#include "moc_TfOperWare_FFF.cpp"
