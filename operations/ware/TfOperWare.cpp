/*
 * Edits a ware operation or a reservation: header, lines, currencies, distributions, comment and
 * extra data. The model holds the data; the controls' handlers write into it, and its changed
 * callback leads to refresh, which copies the model back into the controls. Two flags keep this
 * loop from feeding itself: m_loading holds refresh back during a load, and m_syncing makes the
 * handlers ignore what refresh sets. A load calls layOut and refreshTexts on its way through the
 * model's callbacks and ends in afterLoad. The owning window calls SaveWithConfirm before it
 * closes with OK, mark or visa.
 */
#include "operations/ware/TfOperWare.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "common/Names.h"
#include "core/IOper.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/InputBoxes.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TSelectedObj.h"
#include "core/qdMyFunc.h"
#include "core/settings/AppSettings.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "operations/EditorParts.h"
#include "operations/OperSelectors.h"
#include "operations/TfExtDataVal.h"
#include "operations/model/OperTexts.h"
#include "operations/ware/CellButtonDelegate.h"
#include "operations/ware/CommentEdit.h"
#include "operations/ware/WareFrameParts.h"
#include "operations/ware/WareLineColumns.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/grid/ActionColumn.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

using namespace ravel;

namespace {

// The store's names of the two heights of the bottom area.
QString heightBottom() {
    // This name and the next are keys in the user's store: a changed name no longer finds the
    // heights saved under the old one.
    return QStringLiteral("fExtDataVal1Height5");
}

QString heightComment() {
    return QStringLiteral("GroupBox4Height5");
}

// The rows the extra data asks room for below the lines.
constexpr int ExtDataRows = 3;

// Sets the background a field is typed on. When the field is no longer required it gets the
// application's base colour, not whatever the widget had before; the other palette colours stay.
void paint(QWidget* w, bool required) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base,
               required ? RequiredFieldColor : QGuiApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

} // namespace

TfOperWare::TfOperWare(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fOperWare1"));
    // The handlers choose catalog objects through this member, so another picker can be put in its
    // place without touching them.
    pickObject = WareFrame::universalPicker();
    m_model.oneWare.read(IniFile(AppSettings::iniFilePath()));
    // Both sets of lines are guarded here, since the kind of operation is not known before
    // LoadOper.
    for (ClientDataSet* ds : {&m_model.cdsOperWare, &m_model.cdsOperWare201})
        WareFrame::refuseGridAppends(*ds, m_model.insertGuard);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    // No frame around the pages: the style strokes it span by span over the whole frame on every paint,
    // the dearest part of painting the editor.
    PageControl1->setDocumentMode(true);
    layout->addWidget(PageControl1);
    tsData = new QWidget;
    tsComment = new QWidget;
    tsOperList = new QWidget;
    tsOperList_Off = new QWidget;
    PageControl1->addTab(tsData, OperTexts::TabData);
    PageControl1->addTab(tsComment, OperTexts::TabComment);
    PageControl1->addTab(tsOperList, WareTexts::TabOpers);
    PageControl1->addTab(tsOperList_Off, OperTexts::TabGenOpers);
    auto* data = new QVBoxLayout(tsData);
    // The three builders create P1, the grid, P4, P_FF and pnForSize, so they must run before the
    // layout below puts these in place.
    buildHeader(tsData);
    buildGrid(tsData);
    buildBottom(tsData);
    data->addWidget(P1);
    // The bottom area (comment and extra data) is sized by the user against the grid above it.
    spBottom = new QSplitter(Qt::Vertical, tsData);
    auto* upper = new QWidget(spBottom);
    auto* ul = new QVBoxLayout(upper);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->addWidget(DBGridEh1->parentWidget(), 1);
    ul->addWidget(P4);
    ul->addWidget(P_FF);
    spBottom->addWidget(upper);
    spBottom->addWidget(pnForSize);
    // Stretch 1 against 0: when the window grows, the added height goes to the part with the grid,
    // and the bottom area keeps the height the user gave it.
    spBottom->setStretchFactor(0, 1);
    spBottom->setStretchFactor(1, 0);
    data->addWidget(spBottom, 1);
    // The document page is built when first opened: most openings never show it.
    connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // edCreator is made by buildInfo and so tells whether the page exists. While it is null
        // refreshInfo returns at once, which is why the page is filled here right after it is
        // built.
        if (PageControl1->currentWidget() == tsComment && !edCreator) {
            buildInfo(tsComment);
            refreshInfo();
        }
    });
    // Mode 1 is the tab with a reservation's ware operations, mode 2 the one with generated
    // operations. showRelated takes the same number and uses it, less one, as the index into
    // m_related.
    for (int mode : {1, 2}) {
        QWidget* tab = mode == 1 ? tsOperList : tsOperList_Off;
        auto* l = new QVBoxLayout(tab);
        auto* b = new QPushButton(mode == 1 ? WareTexts::BtnRezOpers : OperTexts::BtnShowOpers, tab);
        l->addWidget(b, 0, Qt::AlignLeft);
        l->addStretch(1);
        connectGuarded(b, &QPushButton::clicked, this, [this, mode] { showRelated(mode); });
    }
    const std::pair<QObject*, const char*> names[] = {{PageControl1, "PageControl1"},
                                                      {tsData, "tsData"},
                                                      {tsComment, "tsComment"},
                                                      {tsOperList, "tsOperList"},
                                                      {tsOperList_Off, "tsOperList_Off"},
                                                      {chkVatIn, "chkVatIn"},
                                                      {edCorrect, "edCorrect"},
                                                      {lblSrc, "lblSrc"},
                                                      {edSrcName, "edSrcName"},
                                                      {BitBtn1, "BitBtn1"},
                                                      {lblRepr, "lblRepr"},
                                                      {edReprName, "edReprName"},
                                                      {BitBtn4, "BitBtn4"},
                                                      {edCAName, "edCAName"},
                                                      {edBusinessName, "edBusinessName"},
                                                      {tbWare, "tbWare"},
                                                      {fCurSelector1, "fCurSelector1"},
                                                      {CheckBox1, "CheckBox1"},
                                                      {fCurSelector2, "fCurSelector2"},
                                                      {sbForm, "sbForm"},
                                                      {sbFunc, "sbFunc"},
                                                      {spBottom, "spBottom"},
                                                      {pnForSize, "pnForSize"},
                                                      {mmComment, "mmComment"}};
    // Runs after the builders, because the table holds the pointers they have set.
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));
    // The model reaches the frame through four callbacks that capture this; the destructor has to
    // reset each of them. This one is silent during a load, as afterLoad refreshes the controls at
    // the end.
    m_model.changed = [this] {
        if (!m_loading)
            refresh();
    };
    m_model.headerRead = [this] {
        // The selector hears of the business as soon as the header is read, before refresh passes
        // the same one to SetBusiness. An operation without a business is skipped.
        if (const Value bsn = m_model.header("id_business"); !bsn.isNull())
            fCurSelector1->prefetchBusiness(static_cast<int>(bsn.toInt()));
    };
    // The grid's columns are laid out while the server reads the operation, the header's texts while the
    // lines are on their way, not after the last answer.
    m_model.operationAsked = [this] { layOut(); };
    m_model.linesAwaited = [this] {
        // Without the flag, setting the comment would come back through textChanged and be written
        // to the header as if the user had typed it.
        const QScopedValueRollback syncing(m_syncing, true);
        refreshTexts();
    };
    // Taken now: while the owner is destroyed it no longer tells its own class.
    if (parent)
        m_ownerClass = QString::fromLatin1(parent->metaObject()->className());
    // The grid's layout comes with its columns, at the first load.
    if (!m_ownerClass.isEmpty())
        loadHeights();
}

// The class of the owner is part of the key, so windows of different classes keep their heights
// apart.
QString TfOperWare::heightsKey() const {
    return RegKeyPath() + QStringLiteral("\\TfOperWare") + m_ownerClass;
}

void TfOperWare::loadHeights() {
    try {
        RegistryKey reg;
        if (!reg.openKey(heightsKey(), true))
            return;
        // Pane 1 of spBottom is the whole bottom area and pane 0 of pnForSize is the comment
        // within it, the same two that saveHeights measures. A height not stored leaves its pane
        // as laid out.
        if (reg.valueExists(heightBottom()))
            RestorePaneSize(spBottom, 1, reg.readInteger(heightBottom()));
        if (reg.valueExists(heightComment()))
            RestorePaneSize(pnForSize, 0, reg.readInteger(heightComment()));
    } catch (const std::exception&) {
        // A damaged store leaves the frame at its own sizes.
    }
}

void TfOperWare::saveHeights() {
    RegistryKey reg;
    if (!reg.openKey(heightsKey(), true))
        return;
    reg.writeInteger(heightBottom(), pnForSize->height());
    // With the extra data hidden, as it is for a reservation, the comment has the bottom area to
    // itself. Storing that height would spoil the division kept for ordinary operations.
    if (!fExtDataVal1->isHidden())
        reg.writeInteger(heightComment(), pnForSize->widget(0)->height());
}

TfOperWare::~TfOperWare() {
    // The callbacks go first: the model is a member and outlives this body, and it must not call
    // into a frame that is being taken apart.
    m_model.changed = nullptr;
    m_model.headerRead = nullptr;
    m_model.operationAsked = nullptr;
    m_model.linesAwaited = nullptr;
    // An exception leaving a destructor would end the program, so a store that cannot be written
    // costs only the saved heights and the grid's layout.
    if (!m_ownerClass.isEmpty())
        try {
            saveHeights();
            SaveEhGridLayout(DBGridEh1, RegKeyPath() + QLatin1Char('\\') + m_ownerClass +
                                            QStringLiteral("\\qTfOperWare"));
        } catch (...) {
        }
}

void TfOperWare::buildHeader(QWidget* page) {
    P1 = new QWidget(page);
    auto* form = new QFormLayout(P1);
    // The panels of the page sit in its margins, not in margins of their own.
    form->setContentsMargins(0, 0, 0, 0);
    cbOperTypeIn = new QComboBox(P1);
    cbOperTypeIn->setObjectName(QStringLiteral("cbOperTypeIn"));
    cbOperTypeIn->addItems({OperTexts::TypeIn, OperTexts::TypeOut});
    // Nothing is chosen until refresh sets the model's type. The handler is connected further
    // down, so this step does not reach the model.
    cbOperTypeIn->setCurrentIndex(-1);
    chkVatIn = new QCheckBox(OperTexts::LblVatIn, P1);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(cbOperTypeIn, 1);
    typeRow->addWidget(chkVatIn);
    form->addRow(OperTexts::LblOperType, typeRow);
    edCorrect = readOnlyEdit(P1);
    form->addRow(OperTexts::LblCorrective, edCorrect);
    // Makes a row of caption, read-only name and "..." button. The references hand the new widgets
    // back to the members named in the call; the name itself can be changed only through the
    // button.
    auto objectRow = [&](QLabel*& label, const QString& caption, QLineEdit*& edit, QPushButton*& button) {
        label = new QLabel(caption, P1);
        edit = readOnlyEdit(P1);
        button = new QPushButton(QStringLiteral("..."), P1);
        button->setFixedWidth(28);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        form->addRow(label, row);
    };
    objectRow(lblSrc, WareTexts::LblOwn, edSrcName, BitBtn1);
    objectRow(lblRepr, OperTexts::LblOther, edReprName, BitBtn4);
    edCAName = readOnlyEdit(P1);
    form->addRow(OperTexts::LblCA, edCAName);
    edBusinessName = readOnlyEdit(P1);
    form->addRow(OperTexts::LblBusiness, edBusinessName);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TfOperWare::BitBtn1Click);
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &TfOperWare::BitBtn4Click);
    connectGuarded(cbOperTypeIn, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The signal also comes when refresh sets the index, and the flag tells that from a choice
        // by the user. The same test opens the other handlers whose signals fire on changes made
        // by code.
        if (m_syncing)
            return;
        m_model.setType(index);
        // Comes after setType, so that any repricing of the lines works with the new type.
        askReprice();
    });
    connectGuarded(chkVatIn, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_model.setHeader("VatIn", Value(on));
        m_model.postHeader();
    });
}

void TfOperWare::buildGrid(QWidget* page) {
    auto* box = new QGroupBox(OperTexts::GrpWares, page);
    auto* row = new QHBoxLayout(box);
    DBGridEh1 = new DataGrid(box);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMultiSelect(true);
    row->addWidget(DBGridEh1, 1);
    tbWare = new ActionColumn(box);
    Actions& a = m_actions;
    a.aAddWare = tbWare->addAction(OperTexts::ActAddWare, this, &TfOperWare::aAddWareExecute);
    a.aDelWare = tbWare->addAction(OperTexts::ActDelWare, this, &TfOperWare::aDelWareExecute);
    tbWare->addSeparator();
    a.aSumm = tbWare->addAction(OperTexts::ActSumm, this, &TfOperWare::aSummExecute);
    a.aCalcSys = tbWare->addAction(WareTexts::ActCalcSys, this, [this] { CalcOffset(false); });
    a.aCalcOper = tbWare->addAction(WareTexts::ActCalcOper, this, [this] { CalcOffset(true); });
    a.aCalcAmount = tbWare->addAction(WareTexts::ActCalcAmount, this, &TfOperWare::EditCellValue);
    a.aClearWare = tbWare->addAction(OperTexts::CapClear, this, &TfOperWare::aClearWareExecute);
    for (const auto& [action, name] :
         {std::pair{a.aAddWare, "aAddWare"}, std::pair{a.aDelWare, "aDelWare"}, std::pair{a.aSumm, "aSumm"},
          std::pair{a.aCalcSys, "aCalcSys"}, std::pair{a.aCalcOper, "aCalcOper"},
          std::pair{a.aCalcAmount, "aCalcAmount"}, std::pair{a.aClearWare, "aClearWare"}})
        action->setObjectName(QLatin1String(name));
    // Everything but adding starts disabled, until refreshActions can judge the loaded lines.
    for (QAction* action : {a.aDelWare, a.aSumm, a.aCalcSys, a.aCalcOper, a.aCalcAmount, a.aClearWare})
        action->setEnabled(false);
    row->addWidget(tbWare);
    DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The context menu shares these actions with the column beside the grid, so their states
    // agree. aClearWare is left out and can be reached from the column only.
    DBGridEh1->addActions({a.aAddWare, a.aDelWare, a.aSumm, a.aCalcSys, a.aCalcOper, a.aCalcAmount});
    // The "..." of a column: the ware, the measure, the amount and the offset sum; the buttons drawn in the
    // ware and measure cells, or a double click on any cell.
    connectGuarded(DBGridEh1, &DataGrid::rowActivated, this, &TfOperWare::DBGridEh1EditButtonClick);
    m_cellButtons = new CellButtonDelegate(DBGridEh1);
    connectGuarded(m_cellButtons, &CellButtonDelegate::buttonClicked, this, [this](int row, int column) {
        // The clicked cell is made current first, because the handler called below works on the
        // current row and column and takes no arguments.
        DBGridEh1->setCurrentRow(row);
        DBGridEh1->setCurrentColumn(column);
        DBGridEh1EditButtonClick();
    });
    connectGuarded(DBGridEh1, &DataGrid::currentRowChanged, this, [this] { refreshActions(); });
}

// Chooses the editor by the current column; a column not named here does nothing. With no lines,
// or on a line without a ware name, it returns before any column is considered.
void TfOperWare::DBGridEh1EditButtonClick() {
    if (m_model.lines().isEmpty() ||
        m_model.lines().fieldByName(QStringLiteral("WareName"))->value().toString().isEmpty())
        return;
    const QString col = currentColumnField();
    // Tested before readOnly on purpose of order: the ware selector can be opened in a read-only
    // operation too, and SelectWare drops its result there. The other columns would change the
    // line and are stopped below.
    if (col == u"WareName") {
        SelectWare(true);
        return;
    }
    if (m_model.readOnly())
        return;
    if (col == u"MeasureName")
        ChangeMeasure();
    else if (col == u"AmountOper")
        EditCellValue();
    else if (col == u"SummSys")
        CalcOffset(false);
}

void TfOperWare::buildBottom(QWidget* page) {
    P4 = new QWidget(page);
    auto* cur = new QHBoxLayout(P4);
    cur->setContentsMargins(0, 0, 0, 0);
    fCurSelector1 = new TfCurSelector(P4);
    cur->addWidget(fCurSelector1);
    POther = new QWidget(P4);
    auto* other = new QHBoxLayout(POther);
    other->setContentsMargins(0, 0, 0, 0);
    CheckBox1 = new QCheckBox(OperTexts::LblOffset, POther);
    fCurSelector2 = new TfCurSelector(POther);
    other->addWidget(CheckBox1);
    other->addWidget(fCurSelector2);
    cur->addWidget(POther);
    connectGuarded(fCurSelector1, &TfCurSelector::currencyChanged, this, [this] {
        if (m_syncing)
            return;
        m_model.setOperCurrency(fCurSelector1->GetCurID(), fCurSelector1->GetCurName().toString());
    });
    connectGuarded(fCurSelector2, &TfCurSelector::currencyChanged, this, [this] {
        if (m_syncing)
            return;
        // Id and name are set directly in the model, so RefreshState has to follow for the model
        // to bring the rest of its state in line.
        m_model.sysCur = fCurSelector2->GetCurID();
        m_model.sysCurName = fCurSelector2->GetCurName().toString();
        m_model.RefreshState();
    });
    connectGuarded(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncing)
            m_model.setOffset(on);
    });

    P_FF = new QWidget(page);
    auto* ff = new QHBoxLayout(P_FF);
    ff->setContentsMargins(0, 0, 0, 0);
    cbKoef = new QComboBox(P_FF);
    cbKoef->setObjectName(QStringLiteral("cbKoef"));
    cbKoef->addItems({OperTexts::KoefSettle, OperTexts::KoefProfit, OperTexts::KoefCost});
    lcFormalDistrib = new QComboBox(P_FF);
    lcFormalDistrib->setObjectName(QStringLiteral("lcFormalDistrib"));
    lcFuncDistrib = new QComboBox(P_FF);
    lcFuncDistrib->setObjectName(QStringLiteral("lcFuncDistrib"));
    // Wide enough for a distribution's name: they shrank to about 80 px beside the kind's combo, the room
    // going to the "+" buttons.
    for (QComboBox* cb : {lcFormalDistrib, lcFuncDistrib}) {
        cb->setMinimumContentsLength(14);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    sbForm = new QPushButton(QStringLiteral("+"), P_FF);
    sbForm->setToolTip(OperTexts::HintAddFormal);
    sbForm->setEnabled(false);
    sbFunc = new QPushButton(QStringLiteral("+"), P_FF);
    sbFunc->setToolTip(OperTexts::HintAddFunc);
    sbFunc->setEnabled(false);
    for (QPushButton* b : {sbForm, sbFunc})
        b->setFixedWidth(b->sizeHint().height() + 8);
    ff->addWidget(new QLabel(OperTexts::LblKoef, P_FF));
    ff->addWidget(cbKoef);
    ff->addWidget(new QLabel(OperTexts::LblFormal, P_FF));
    ff->addWidget(lcFormalDistrib, 1);
    ff->addWidget(sbForm);
    ff->addWidget(new QLabel(OperTexts::LblFunc, P_FF));
    ff->addWidget(lcFuncDistrib, 1);
    ff->addWidget(sbFunc);
    connectGuarded(cbKoef, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_syncing)
            return;
        // A combo without a selection reports -1, which is kept as 0, the first entry. Choosing a
        // kind also sets distribEnabled, from which refresh enables the two distribution combos.
        m_model.koeffIndex = std::max(0, index);
        m_model.distribEnabled = true;
        m_model.RefreshState();
    });
    // One handler for both combos, with formal choosing the setter. Index -1 becomes a null Value,
    // so an emptied combo clears the distribution in the model.
    auto distrib = [this](QComboBox* combo, bool formal) {
        connectGuarded(combo, &QComboBox::currentIndexChanged, this, [this, combo, formal](int index) {
            if (m_syncing)
                return;
            // The item's data holds the distribution's id, put there by fillDistribs; the shown
            // name is not used.
            const Value id = index < 0 ? Value() : Value::fromVariant(combo->itemData(index));
            formal ? m_model.setFormal(id) : m_model.setFunc(id);
        });
    };
    distrib(lcFormalDistrib, true);
    distrib(lcFuncDistrib, false);
    connectGuarded(sbForm, &QPushButton::clicked, this, &TfOperWare::sbFormClick);
    connectGuarded(sbFunc, &QPushButton::clicked, this, &TfOperWare::sbFuncClick);

    auto* split = new QSplitter(Qt::Vertical, page);
    pnForSize = split;
    auto* comment = new QGroupBox(OperTexts::GrpComment, split);
    auto* cl = new QVBoxLayout(comment);
    mmComment = new CommentEdit(comment);
    cl->addWidget(mmComment);
    fExtDataVal1 = new TfExtDataVal(split);
    // A few rows of its own; the spare height goes to the lines above.
    fExtDataVal1->setRowsHint(ExtDataRows);
    // The page edits the values the model loads and saves: one read on opening, nothing typed lost.
    fExtDataVal1->showModel(m_model.ext);
    split->addWidget(comment);
    split->addWidget(fExtDataVal1);
    // The comment goes into the header with each change of the text, so nothing has to be
    // collected from the control before saving.
    connectGuarded(mmComment, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing)
            return;
        m_model.setHeader("OpComment", Value(mmComment->toPlainText()));
        m_model.postHeader();
    });
}

void TfOperWare::buildInfo(QWidget* page) {
    auto* form = new QFormLayout(page);
    edCreator = readOnlyEdit(page);
    edDateLocal = readOnlyEdit(page);
    edChecker = readOnlyEdit(page);
    edCheckDate = readOnlyEdit(page);
    form->addRow(OperTexts::LblEnteredBy, edCreator);
    form->addRow(OperTexts::LblDateLocal, edDateLocal);
    form->addRow(OperTexts::LblChecker, edChecker);
    form->addRow(OperTexts::LblCheckDate, edCheckDate);
    auto* box = new QGroupBox(OperTexts::GrpDocument, page);
    GroupBox3 = box;
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* doc = new QFormLayout(box);
    edPayBasic = new QLineEdit(box);
    edPayAssignment = new QLineEdit(box);
    edContract = new QLineEdit(box);
    doc->addRow(OperTexts::LblPayBasicOrInvoice, edPayBasic);
    doc->addRow(OperTexts::ChgPayAssignment, edPayAssignment);
    doc->addRow(OperTexts::LblContract, edContract);
    form->addRow(box);
    for (const auto& [edit, name] :
         {std::pair{edPayBasic, "edPayBasic"}, std::pair{edPayAssignment, "edPayAssignment"},
          std::pair{edContract, "edContract"}, std::pair{edCreator, "edCreator"},
          std::pair{edDateLocal, "edDateLocal"}, std::pair{edChecker, "edChecker"},
          std::pair{edCheckDate, "edCheckDate"}})
        edit->setObjectName(QLatin1String(name));
    const std::pair<QLineEdit*, const char*> docs[] = {
        {edPayBasic, "Imp_PayBasic"}, {edPayAssignment, "AccInv_PayAssignment"}, {edContract, "Contract"}};
    // textEdited comes only from the user's typing, not from setText, so refreshInfo can fill
    // these fields without setting m_syncing.
    for (const auto& [edit, field] : docs)
        connectGuarded(
            edit, &QLineEdit::textEdited, this, [this, edit = edit, field = field](const QString& text) {
                // An empty text leaves a null header value null instead of turning it into an
                // empty string. A field that already holds a value takes the text as it is, empty
                // or not.
                m_model.setHeader(
                    field, text.isEmpty() && m_model.header(field).isNull() ? Value() : Value(edit->text()));
                m_model.postHeader();
            });
}

// --- loading and state ---------------------------------------------------------------------------------

void TfOperWare::LoadOper(const TOperParamz& params) {
    {
        // The controls follow the loaded model once, at the end, not after each step of the load.
        const QScopedValueRollback loading(m_loading, true);
        m_model.LoadOper(params);
    }
    // Runs after the guard is released, so changes the model announces from here on reach refresh
    // again.
    afterLoad();
}

// Called by the model in the middle of LoadOper, before the lines have come. It may rely on IsRez
// and readOnly but not on the fields of the lines; whatever needs those belongs in afterLoad.
void TfOperWare::layOut() {
    // What the mode decides: the columns a kind of lines has, the pages of a reservation.
    const bool rez = m_model.IsRez();
    QVector<DataGridColumn> columns =
        wareGridColumns({{"SummSys", WareTexts::ColSummSys, false, true},
                         {"PriceInv", WareTexts::ColPriceInv, true, false},
                         {"AmountOperBaseMS_2", WareTexts::ColWritten, true, false},
                         {"AmountOperBaseMS_1", WareTexts::ColIssued, false, false},
                         {"delta", WareTexts::ColDelta, true, false}});
    for (DataGridColumn& col : columns) {
        // A reservation shows the written, issued and difference columns and hides the invoice
        // price; an ordinary operation does the reverse. The remaining columns are shown in both.
        const bool rezOnly =
            col.fieldName.startsWith(QStringLiteral("AmountOperBaseMS_")) || col.fieldName == u"delta";
        col.visible = col.fieldName == u"PriceInv" ? !rez : rezOnly ? rez : true;
    }
    // The name and measure cells carry a "..." button as wide as a row is high, beside the text.
    for (DataGridColumn& col : columns)
        if (col.fieldName == u"WareName" || col.fieldName == u"MeasureName")
            col.cellRoom = DBGridEh1->view()->verticalHeader()->defaultSectionSize();
    // The columns before the rows: the grid fits its columns to the rows once, when they come. The user's
    // layout (stored, or as left before a reload) goes over them; the mode decides what is shown.
    const QByteArray kept = m_columnsMade ? DBGridEh1->saveLayout() : QByteArray();
    DBGridEh1->setColumns(columns);
    // The first load takes the layout from the store, a later one takes back what was saved from
    // the grid just before its columns were replaced. Without an owner class there is no key, so
    // the columns stay as made.
    if (!m_columnsMade && !m_ownerClass.isEmpty()) {
        LoadEhGridLayout(DBGridEh1,
                         RegKeyPath() + QLatin1Char('\\') + m_ownerClass + QStringLiteral("\\qTfOperWare"));
        // The stored sort needs the lines bound: it is put on them once they come.
        m_sortPending = true;
    } else if (m_columnsMade)
        DBGridEh1->restoreLayout(kept);
    m_columnsMade = true;
    // A restored layout can bring its own visibility, so the choice of the mode is put over it;
    // columns that already agree are not touched.
    for (int c = 0; c < columns.size(); ++c)
        if (DBGridEh1->isColumnVisible(c) != columns[c].visible)
            DBGridEh1->setColumnVisible(c, columns[c].visible);
    // Delegates are bound to column numbers, not to fields. All are taken off first and the two
    // button columns are then looked up by field, so no button stays on a column that now holds
    // something else.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->view()->setItemDelegateForColumn(c, nullptr);
    for (const char* f : {"WareName", "MeasureName"})
        if (const int c = DBGridEh1->columnOfField(QString::fromLatin1(f)); c >= 0)
            DBGridEh1->view()->setItemDelegateForColumn(c, m_cellButtons);
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setReadOnly(m_model.readOnly());

    tsOperList->setEnabled(rez);
    PageControl1->setTabVisible(PageControl1->indexOf(tsOperList), rez);
    P_FF->setVisible(!rez);
    fExtDataVal1->setVisible(!rez);
    PageControl1->setCurrentWidget(tsData);
}

void TfOperWare::afterLoad() {
    // The lines of the loaded mode. They exist only now, so the steps that need their fields,
    // formats and sort stand here and not in layOut.
    ClientDataSet& ds = m_model.lines();
    // A column whose field the lines lack stays hidden.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        if (DBGridEh1->isColumnVisible(c) && !ds.findField(DBGridEh1->column(c).fieldName))
            DBGridEh1->setColumnVisible(c, false);
    // A price with the digits it holds: its quantity times the price as shown is the sum as shown.
    for (const char* unit : {"PriceOper", "PriceInv"})
        if (Field* f = ds.findField(QString::fromLatin1(unit)))
            f->setDisplayFormat(DisplayFormat::UnitShape);
    if (Field* f = ds.findField(QStringLiteral("SummSys")))
        f->setDisplayFormat(DisplayFormat::MoneyShape);
    if (Field* f = ds.findField(QStringLiteral("SummOper2")))
        f->setDisplayFormat(QStringLiteral("#,##0.00"));
    DBGridEh1->setDataSet(&ds);
    // Done once, after setDataSet: the flag is set by the first layOut alone, so a reload does not
    // put the stored sort over the present one.
    if (m_sortPending) {
        m_sortPending = false;
        LoadEhGridSort(DBGridEh1,
                       RegKeyPath() + QLatin1Char('\\') + m_ownerClass + QStringLiteral("\\qTfOperWare"));
    }
    // afterLoad runs at each load, possibly on the same dataset. UniqueConnection keeps a second
    // load from making refreshActions run twice per change; Qt supports it for member functions,
    // not for lambdas.
    connect(&ds, &ClientDataSet::dataReset, this, &TfOperWare::refreshActions, Qt::UniqueConnection);
    connect(&ds, &ClientDataSet::rowChanged, this, &TfOperWare::refreshActions, Qt::UniqueConnection);
    connect(&ds, &ClientDataSet::rowRemoved, this, &TfOperWare::refreshActions, Qt::UniqueConnection);
    connect(&ds, &ClientDataSet::rowInserted, this, &TfOperWare::refreshActions, Qt::UniqueConnection);
    // On opening, only a stored operation has its labels marked. For a new one this waits for
    // SaveWithConfirm, which also requires that a name is there.
    if (m_model.GetOperID() != -1) {
        if (m_model.ownUnlinked())
            WareFrame::markUnlinked(lblSrc);
        if (m_model.otherUnlinked())
            WareFrame::markUnlinked(lblRepr);
    }
    refresh();
}

void TfOperWare::fillDistribs() {
    for (auto [combo, ds, key] : {std::tuple{lcFormalDistrib, &m_model.cdsFormal, "id_FormalDistrib"},
                                  std::tuple{lcFuncDistrib, &m_model.cdsFunc, "id_FuncDistrib"}}) {
        // Read before the combo is cleared: clear() drops the selection, and outside refresh that
        // change reaches the combo's handler.
        const Value current = m_model.header(key);
        combo->clear();
        if (ds->active())
            for (int r = 0; r < ds->visibleRowCount(); ++r)
                combo->addItem(ds->valueAt(r, ds->fieldIndex(QStringLiteral("Name"))).toString(),
                               ds->valueAt(r, ds->fieldIndex(QString::fromLatin1(key))).toVariant());
        // findData gives -1 for an id that is not in the list, so such a distribution shows as no
        // selection.
        combo->setCurrentIndex(current.isNull() ? -1 : combo->findData(current.toVariant()));
    }
    // Without a business in the header, no distribution can be added.
    sbForm->setEnabled(!m_model.header("id_business").isNull());
    sbFunc->setEnabled(!m_model.header("id_business").isNull());
}

void TfOperWare::refresh() {
    // Setting the controls can make the model announce a change again; this test ends such a
    // nested call.
    if (m_syncing)
        return;
    m_syncing = true;
    const bool ro = m_model.readOnly();
    cbOperTypeIn->setCurrentIndex(m_model.typeIndex);
    cbOperTypeIn->setEnabled(m_model.typeEnabled);
    chkVatIn->setChecked(m_model.header("VatIn").toBool());
    refreshTexts();
    const Value bsn = m_model.header("id_business");
    if (!bsn.isNull()) {
        // The business goes first and the currencies are compared afterwards, so whatever
        // selection SetBusiness leaves is brought back to the model's currency.
        fCurSelector1->SetBusiness(static_cast<int>(bsn.toInt()), true, false);
        fCurSelector2->SetBusiness(static_cast<int>(bsn.toInt()), true, false, fCurSelector1);
    }
    if (!Value::sameValue(fCurSelector1->GetCurID(), m_model.operCur))
        fCurSelector1->SetCurID(m_model.operCur);
    // When the model has a currency's id but no name, the name is taken back from the selector.
    // Apart from the two currency names, this method carries data from the model to the controls.
    if (!m_model.operCur.isNull() && m_model.operCurName.isEmpty())
        m_model.operCurName = fCurSelector1->GetCurName().toString();
    if (!Value::sameValue(fCurSelector2->GetCurID(), m_model.sysCur))
        fCurSelector2->SetCurID(m_model.sysCur);
    if (!m_model.sysCur.isNull() && m_model.sysCurName.isEmpty())
        m_model.sysCurName = fCurSelector2->GetCurName().toString();
    CheckBox1->setChecked(m_model.offsetChecked);
    cbKoef->setCurrentIndex(m_model.koeffIndex);
    // The lists are refilled only when a count differs, since refresh runs on every announced
    // change; a closed dataset counts as 0. Equal counts are taken for the same list, so code that
    // replaces or extends one calls fillDistribs itself, as BitBtn1Click and addDistrib do.
    if (lcFormalDistrib->count() != (m_model.cdsFormal.active() ? m_model.cdsFormal.recordCount() : 0) ||
        lcFuncDistrib->count() != (m_model.cdsFunc.active() ? m_model.cdsFunc.recordCount() : 0))
        fillDistribs();
    lcFormalDistrib->setCurrentIndex(
        lcFormalDistrib->findData(m_model.header("id_FormalDistrib").toVariant()));
    lcFuncDistrib->setCurrentIndex(lcFuncDistrib->findData(m_model.header("id_FuncDistrib").toVariant()));
    lcFormalDistrib->setEnabled(m_model.distribEnabled);
    lcFuncDistrib->setEnabled(m_model.distribEnabled);

    // In Qt a disabled parent disables its children. So P1 overrides the type combo's own state in
    // a read-only operation, and POther, which lies in P4, is usable only when both panels are
    // enabled.
    P1->setEnabled(!ro);
    P4->setEnabled(!ro && m_model.currencyPanelEnabled);
    POther->setEnabled(!ro && m_model.otherPanelEnabled);
    fCurSelector2->SetCurEnabled(m_model.offsetting());
    cbKoef->setEnabled(!ro);
    // Inner move: the prices are the default ones; the offset sum only while offsetting.
    const int price = DBGridEh1->columnOfField(QStringLiteral("PriceOper"));
    const int sys = DBGridEh1->columnOfField(QStringLiteral("SummSys"));
    if (price >= 0)
        DBGridEh1->setColumnReadOnly(price, m_model.FInnerMove);
    if (sys >= 0)
        DBGridEh1->setColumnReadOnly(sys, m_model.FInnerMove || !m_model.offsetting());
    // Fields are coloured only when the model asks for it and the operation can be edited. A
    // distribution counts as missing only while its combo is enabled, the offset currency only
    // while offsetting.
    if (m_model.FHighlight && !ro) {
        paint(cbOperTypeIn, m_model.typeIndex < 0);
        paint(edReprName, edReprName->text().isEmpty());
        paint(fCurSelector1, m_model.operCur.isNull());
        paint(lcFormalDistrib, lcFormalDistrib->isEnabled() && lcFormalDistrib->currentIndex() < 0);
        paint(lcFuncDistrib, lcFuncDistrib->isEnabled() && lcFuncDistrib->currentIndex() < 0);
        if (m_model.offsetting())
            paint(fCurSelector2, m_model.sysCur.isNull());
    }
    m_syncing = false;
    refreshActions();
}

void TfOperWare::refreshTexts() {
    // Shown, not typed into: a text set again as it stands would only cost its layout.
    const auto show = [](QLineEdit* edit, const QString& text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    // Three states: null shows nothing, true and false show yes and no.
    show(edCorrect, m_model.header("Correct").isNull()
                        ? QString()
                        : (m_model.header("Correct").toBool() ? OperTexts::Yes : OperTexts::No));
    show(edSrcName, m_model.header("SrcName").toString());
    show(edReprName, m_model.header("ReprName").toString());
    show(edCAName, m_model.header("ContrAgentName").toString());
    show(edBusinessName, m_model.header("BusinessName").toString());
    // The comparison also protects typing: setPlainText moves the cursor to the start and drops
    // the undo history, and a typed character can come back here through the model's changed
    // callback.
    if (mmComment->toPlainText() != m_model.header("OpComment").toString())
        mmComment->setPlainText(m_model.header("OpComment").toString());
    refreshInfo();
}

void TfOperWare::refreshInfo() {
    if (!edCreator)
        return;
    // The document fields are not shown for a reservation.
    GroupBox3->setVisible(!m_model.IsRez());
    for (auto [edit, field] :
         {std::pair{edPayBasic, "Imp_PayBasic"}, std::pair{edPayAssignment, "AccInv_PayAssignment"},
          std::pair{edContract, "Contract"}})
        if (edit->text() != m_model.header(field).toString())
            edit->setText(m_model.header(field).toString());
    edCreator->setText(m_model.header("CreatorFIO").toString());
    edDateLocal->setText(m_model.header("DateLocal").toString());
    edChecker->setText(m_model.header("CheckerFIO").toString());
    edCheckDate->setText(m_model.header("CheckDate").toString());
}

void TfOperWare::refreshActions() {
    // This covers the buttons beside the grid. The same actions in the grid's context menu do not
    // depend on it and follow the rules below.
    tbWare->setEnabled(!m_model.readOnly());
    const Actions& a = m_actions;
    a.aAddWare->setEnabled(m_rules.canAdd());
    a.aDelWare->setEnabled(m_rules.canDelete());
    a.aSumm->setEnabled(m_rules.canSumm());
    a.aCalcSys->setEnabled(m_rules.canCalcOffset());
    a.aCalcOper->setEnabled(m_rules.canCalcOffset());
    // The one action that also depends on the current column, not just on the lines.
    a.aCalcAmount->setEnabled(m_rules.canCalcAmount(currentColumnField()));
    a.aClearWare->setEnabled(m_rules.canClear());
}

QString TfOperWare::currentColumnField() const {
    const int c = DBGridEh1->currentColumn();
    // An empty name when no column is current; it equals none of the field names the callers
    // compare it with.
    return c >= 0 && c < DBGridEh1->columnCount() ? DBGridEh1->column(c).fieldName : QString();
}

// Finds the control where the user can cure a failed check. The own and other objects lead to
// their "..." buttons, because their edits are read-only, and a name not listed leads to the grid,
// so the field of a line works as well.
QWidget* TfOperWare::controlOf(const QString& field) const {
    if (field == u"cbOperTypeIn")
        return cbOperTypeIn;
    if (field == u"SrcName")
        return BitBtn1;
    if (field == u"ReprName")
        return BitBtn4;
    if (field == u"operCur")
        return fCurSelector1;
    if (field == u"sysCur")
        return fCurSelector2;
    if (field == u"cbKoef")
        return cbKoef;
    if (field == u"lcFormalDistrib")
        return lcFormalDistrib;
    if (field == u"lcFuncDistrib")
        return lcFuncDistrib;
    return DBGridEh1;
}

// True means stop: the reason has been shown and the focus moved, so the caller only has to
// return.
bool TfOperWare::refused(const ModelCheck& c) {
    if (c.passed())
        return false;
    DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::None, this);
    controlOf(c.field)->setFocus();
    return true;
}

void TfOperWare::showCheck(const ModelCheck& c) {
    QWidget* control = controlOf(c.field);
    // A check on a line's field also makes its column current. For a header field the control only
    // takes the focus.
    if (control == DBGridEh1) {
        const int col = DBGridEh1->columnOfField(c.field);
        if (col >= 0)
            DBGridEh1->setCurrentColumn(col);
    }
    // keepRefusal is asked first, and when it takes the text no box appears. With an empty text
    // only the focus moves.
    if (!c.text.isEmpty() && !IOper::keepRefusal(this, c.caption, c.text))
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::None,
                            this);
    control->setFocus();
}

// --- checking and storing ------------------------------------------------------------------------------

bool TfOperWare::SaveWithConfirm() {
    // A line's cell still open takes its text first: OK and the visa never go on with the value before it.
    if (!NumberField::checkAll(window()))
        return false;
    // The callback puts to the user what the model is ready to let pass. No is the default button,
    // and any answer but Yes counts as a refusal.
    const ModelCheck c = m_model.CheckData([this](const QString& text) {
        return DialogService::show(MessageKind::Warning, OperTexts::CapNotAll, text,
                                   MessageButton::Yes | MessageButton::No, MessageButton::No,
                                   this) == MessageButton::Yes;
    });
    if (m_model.ownUnlinked() && !m_model.header("SrcName").isNull())
        WareFrame::markUnlinked(lblSrc);
    if (m_model.otherUnlinked() && !m_model.header("ReprName").isNull())
        WareFrame::markUnlinked(lblRepr);
    // Comes before showCheck, so the focus goes to a control whose state is already up to date; a
    // disabled widget would not take it.
    refresh();
    if (OperWareModel::stops(c)) {
        showCheck(c);
        return false;
    }
    // In a window that is not shown, as with a visa given without showing the editor, there is
    // nobody to ask, so the checks above are enough. A frame that is its own window skips this
    // test.
    if (window() != this && !window()->isVisible())
        return true;
    m_model.StoreControls();
    // A new operation has no stored state to compare with. For a stored one the answer to the list
    // of changes decides whether the save goes on.
    if (m_model.GetOperID() == -1)
        return true;
    return WareFrame::confirmChanges(this, m_model.changeList());
}

bool TfOperWare::IsModified() {
    return m_model.IsModified();
}

void TfOperWare::setReadOnly(bool readOnly) {
    // Only the extra data is switched here; the other controls take their state from the model's
    // readOnly in layOut and refresh.
    fExtDataVal1->setEditable(!readOnly);
}

void TfOperWare::focusOn(Spot spot) {
    switch (spot) {
    case Spot::Representative:
        // The button takes the focus, as the name beside it cannot be typed into.
        BitBtn4->setFocus();
        break;
    case Spot::Currency:
        fCurSelector1->setFocus();
        break;
    case Spot::StockColumn:
        DBGridEh1->setCurrentColumn(3);
        DBGridEh1->setFocus();
        break;
    }
}

int TfOperWare::chosenType() const {
    // 0 is TypeIn and 1 TypeOut, the order in which buildHeader adds them; -1 means none is
    // chosen.
    return cbOperTypeIn->currentIndex();
}

QString TfOperWare::currencyName(bool offset) const {
    return (offset ? fCurSelector2 : fCurSelector1)->GetCurName().toString();
}

// --- header handlers -----------------------------------------------------------------------------------

void TfOperWare::BitBtn1Click() {
    TSelectedObj sel;
    // The selector starts on the present object: the warehouse if there is one, otherwise the
    // manufacture, otherwise nothing.
    if (!m_model.header("id_Warehouse").isNull()) {
        sel.ID = m_model.header("id_Warehouse");
        sel.ObjType = objkind::Warehouse;
    } else if (!m_model.header("id_Manufact").isNull()) {
        sel.ID = m_model.header("id_Manufact");
        sel.ObjType = objkind::Manufacture;
    }
    const bool rez = m_model.IsRez();
    if (!pickObject(this, sel, rez ? 8 : 24, -1, rez ? 25 : 1, -1))
        return;
    m_model.setOwnObject(sel);
    // The new object can change the business in the header, so the extra data and the
    // distributions are filled again for it before the other controls follow.
    fExtDataVal1->LoadExtDataVal(Value(), m_model.header("id_business"));
    fillDistribs();
    refresh();
}

void TfOperWare::BitBtn4Click() {
    // The choice of the other side builds on the type and the own object, so both must be there
    // before the selector opens.
    if (refused(m_model.needTypeAndOwn()))
        return;
    TSelectedObj sel;
    m_model.otherPreset(sel);
    const quint16 mask = m_model.otherMask();
    const int bsn = static_cast<int>(m_model.header("id_business").toInt());
    bool ok;
    if (!m_model.header("id_Repr_Ex").isNull() && m_model.header("id_Repr").isNull())
        ok = SelectRepr(this, m_model.header("id_Repr"), Value(bsn), sel, Value(0), mask,
                        m_model.header("id_Repr"));
    else
        ok = pickObject(this, sel, mask, bsn, 0, -1);
    if (!ok)
        return;
    // setOtherObject reports through ask whether the prices are in question. If it leaves the flag
    // false, RepriceLines is not called at all, unlike in askReprice, which calls it after every
    // change of type.
    bool ask = false;
    m_model.setOtherObject(sel, ask);
    if (ask) {
        const bool yes = DialogService::show(MessageKind::Confirmation, WareTexts::CapAskReprice,
                                             WareTexts::TxtAskReprice, MessageButton::Yes | MessageButton::No,
                                             MessageButton::None, this) == MessageButton::Yes;
        m_model.RepriceLines(yes);
    }
    refresh();
}

void TfOperWare::askReprice() {
    // With no lines there is nothing to ask, but the model still gets its call, with the answer
    // No.
    if (m_model.lines().isEmpty()) {
        m_model.RepriceLines(false);
        return;
    }
    const bool yes = DialogService::show(MessageKind::Confirmation, WareTexts::CapAskReprice,
                                         WareTexts::TxtAskReprice, MessageButton::Yes | MessageButton::No,
                                         MessageButton::None, this) == MessageButton::Yes;
    m_model.RepriceLines(yes);
}

void TfOperWare::sbFormClick() {
    addDistrib(OperTexts::CapNewFormal, false, &OperWareModel::setFormal);
}

void TfOperWare::sbFuncClick() {
    addDistrib(OperTexts::CapNewFunc, true, &OperWareModel::setFunc);
}

// Serves both "+" buttons. functional tells the model which kind to create and choose is the
// setter that selects it, so a caller must pass a matching pair.
void TfOperWare::addDistrib(const QString& caption, bool functional,
                            void (OperWareModel::*choose)(const Value&)) {
    if (m_model.header("SrcName").toString().trimmed().isEmpty()) {
        DialogService::show(MessageKind::Error, OperTexts::CapNoOwn, WareTexts::TxtNoOwn, MessageButton::Ok,
                            MessageButton::None, this);
        BitBtn1->setFocus();
        return;
    }
    QString name;
    if (!InputBoxEx(caption, OperTexts::PromptName, name, QString(), false, this))
        return;
    // Without an id nothing was added, and the present choice stays.
    const std::optional<Value> id = m_model.addDistrib(functional, name);
    if (!id)
        return;
    // The list is refilled before the new id is chosen, so the combo already has the entry when
    // the model announces the change.
    fillDistribs();
    (m_model.*choose)(*id);
}

// --- line handlers -------------------------------------------------------------------------------------

void TfOperWare::aAddWareExecute() {
    SelectWare(false);
}

// With replace the current line gets another ware, otherwise a ware is added. The line is written
// by putWare at the end, once the guard, the selector and the duplicate check have all let it
// through.
void TfOperWare::SelectWare(bool replace) {
    if (refused(m_rules.selectGuard()))
        return;
    ClientDataSet& ds = m_model.lines();
    TSelectedObj sel;
    // A replacement opens the selector on the ware the line already has; an addition, or a line
    // without a ware, opens it with nothing chosen.
    if (replace && !ds.isEmpty() && !ds.fieldByName(QStringLiteral("id_Goods"))->value().isNull()) {
        sel.ID = ds.fieldByName(QStringLiteral("id_Goods"))->value();
        sel.ObjType = objkind::Ware;
    }
    // readOnly is tested after the selector, so a read-only operation still allows a look at the
    // catalog, but the choice is dropped.
    if (!pickObject(this, sel, 256, static_cast<int>(m_model.header("id_business").toInt()), 0,
                    m_rules.selectorWarehouse()) ||
        m_model.readOnly())
        return;
    // The starting row is noted, -1 for no lines, and returned to before a confirmed duplicate is
    // put: a replacement must hit the line the user began with.
    const Bookmark back = ds.isEmpty() ? -1 : ds.bookmark();
    const int amountCol = DBGridEh1->columnOfField(QStringLiteral("AmountOper"));
    switch (m_rules.findDuplicate(sel.ID, replace)) {
    case OperWareLines::Duplicate::Refused:
        DialogService::show(MessageKind::Warning, OperTexts::CapWareChosen, WareTexts::TxtWareInRez,
                            MessageButton::Ok, MessageButton::None, this);
        DBGridEh1->setCurrentColumn(amountCol);
        return;
    case OperWareLines::Duplicate::Ask:
        if (DialogService::show(MessageKind::Warning, OperTexts::CapWareChosen, WareTexts::TxtWareAgain,
                                MessageButton::Yes | MessageButton::No, MessageButton::No,
                                this) != MessageButton::Yes) {
            DBGridEh1->setCurrentColumn(amountCol);
            return;
        }
        if (back >= 0 && ds.bookmarkValid(back))
            ds.gotoBookmark(back);
        break;
    case OperWareLines::Duplicate::None:
        break;
    }
    m_rules.putWare(sel.ID, sel.Name, replace);
    DBGridEh1->setCurrentColumn(amountCol);
    refresh();
}

void TfOperWare::ChangeMeasure() {
    const std::optional<MeasureChoice> m = WareFrame::chooseMeasure(this, m_model.lines());
    if (!m)
        return;
    double price = 0;
    // The order of the two conditions matters: the measure is set first, and only if setMeasure
    // then reports a price for it is the user asked whether to take that price. Declining keeps
    // the new measure.
    if (m_rules.setMeasure(m->id_Measure, m->shortName, m->koef, price) && WareFrame::askMeasurePrice(this))
        m_rules.applyMeasurePrice(price);
}

void TfOperWare::CalcOffset(bool toPrice) {
    if (refused(m_rules.offsetGuard()))
        return;
    double rate1 = 0;
    double rate2 = 0;
    // Cancelling the rates ends the calculation, and so does a second rate of 0, because it is the
    // divisor below.
    if (!SelectCrnRates(m_model.header("id_business"), m_model.operCur, m_model.sysCur, rate1, rate2) ||
        rate2 == 0)
        return;
    // Rates of 90 and 60 give a factor of 1.5; the line rules apply it in the direction toPrice
    // tells.
    const double k = rate1 / rate2;
    ClientDataSet& ds = m_model.lines();
    // With fewer than two lines, one line and all lines mean the same, so nothing is asked. With
    // more, Yes calculates all of them and any other answer calculates the current one.
    if (ds.recordCount() < 2) {
        m_rules.calcOffsetLine(k, toPrice);
        return;
    }
    const QString text = WareTexts::TxtCalcAll1 + WareFrame::quotedWareName(ds) + WareTexts::TxtCalcAll2;
    if (DialogService::show(MessageKind::Confirmation, QString(), text,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) == MessageButton::Yes)
        m_rules.calcOffsetAll(k, toPrice);
    else
        m_rules.calcOffsetLine(k, toPrice);
}

void TfOperWare::aSummExecute() {
    if (!m_rules.canEnterSum())
        return;
    ClientDataSet& ds = m_model.lines();
    // The box opens with the line's present sum, and cancelling leaves the line as it is.
    Value v = ds.fieldByName(QStringLiteral("SummOper2"))->value();
    if (!InputBoxDigit(this, WareTexts::CapWareSum + WareFrame::quotedWareName(ds), OperTexts::LblSumm, v,
                       QStringLiteral("0.##")))
        return;
    m_rules.setWareSum(v.toDouble());
}

void TfOperWare::EditCellValue() {
    const QString col = currentColumnField();
    // A sum is passed on because it has its own permission test and goes through setWareSum, not
    // through setCell.
    if (col == u"SummOper2") {
        aSummExecute();
        return;
    }
    ClientDataSet& ds = m_model.lines();
    // Leaves when there is no line, no current column, or no such field in the lines, so
    // fieldByName below has a field to return.
    if (ds.isEmpty() || col.isEmpty() || !ds.findField(col))
        return;
    // Any column other than the amount and the price gets the prompt of the offset sum, so another
    // column edited through this method needs its own case here.
    QString prompt = col == u"AmountOper"  ? WareTexts::PromptAmount
                     : col == u"PriceOper" ? WareTexts::PromptPrice
                                           : WareTexts::PromptSummSys;
    prompt += QLatin1Char(' ') + WareFrame::quotedWareName(ds);
    Value v = ds.fieldByName(col)->value();
    if (!InputBoxDigit(this, prompt, DBGridEh1->columnTitle(DBGridEh1->currentColumn()), v,
                       QStringLiteral("0.##")))
        return;
    m_rules.setCell(col, v);
}

void TfOperWare::aDelWareExecute() {
    ClientDataSet& ds = m_model.lines();
    if (ds.isEmpty())
        return;
    // None or one marked row means the current line, and the question names its ware. With more, a
    // single question gives their number: three marked rows are asked about once, as 3.
    const QVector<int> marked = DBGridEh1->selectedRows();
    const QString text =
        marked.size() <= 1
            ? QString(WareTexts::TxtAskDelete + WareFrame::quotedWareName(ds) + QLatin1Char('?'))
            : QString(WareTexts::TxtAskDeleteMany + QString::number(marked.size()) +
                      WareTexts::TxtAskDeleteMany2);
    if (DialogService::show(MessageKind::Confirmation, OperTexts::CapAskDelete, text,
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    if (marked.size() <= 1) {
        m_rules.deleteCurrent();
    } else {
        // Row numbers shift while lines are deleted: once row 2 is gone, the former row 5 is row
        // 4. The marked rows are therefore turned into bookmarks before the first deletion, and
        // each bookmark is tested again before use.
        QVector<Bookmark> marks;
        for (int r : marked)
            marks.append(ds.bookmarkAt(r));
        for (Bookmark b : marks)
            if (ds.bookmarkValid(b)) {
                ds.gotoBookmark(b);
                m_rules.deleteCurrent();
            }
        // The marks belonged to lines that are gone, so the selection is emptied with them.
        DBGridEh1->clearSelection();
    }
    refreshActions();
}

void TfOperWare::aClearWareExecute() {
    if (!WareFrame::askClearLines(this))
        return;
    // Reached only after the user has agreed to clear the lines.
    m_rules.clear();
    refreshActions();
}

void TfOperWare::showRelated(int mode) {
    const auto& show = Openers::get().ShowRelatedOpers;
    // Related operations are found by their parent's id, so an operation not yet stored has none
    // to show.
    if (!show.isSet() || m_model.GetOperID() == -1)
        return;
    WaitCursor wait;
    RelatedOpers what;
    what.parent = m_model.GetOperID();
    what.kinds = mode == 1 ? RelatedOpers::Kinds::Ware : RelatedOpers::Kinds::FinanceAndOffset;
    // An issue saved from the list changes what the reservation has left.
    if (mode == 1)
        what.afterRefresh = [this] {
            // Closing and opening makes the dataset fetch its lines anew. Lines that are not open
            // are left closed.
            if (m_model.lines().active()) {
                m_model.lines().close();
                m_model.lines().open();
            }
        };
    // Each mode has its own tab and its own element of m_related: mode 1 uses index 0, mode 2
    // index 1.
    show(mode == 1 ? tsOperList : tsOperList_Off, m_related[mode - 1], what);
}

#include "moc_TfOperWare.cpp"
