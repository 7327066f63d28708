/*
 * Edits one production order and shows its planned and actual costs on tabbed pages. The model
 * owns the order record, the time and ware lines and the computed tables; the grids work on its
 * datasets directly, while the header edits are copied in by showHeader and back by putHeader,
 * which therefore has to run before anything computes, checks or saves. LoadOrder fills a built
 * window and sets what may be edited. Saving goes through CheckHeader and SaveOrder, and
 * closeSaved closes the window and tells the one that opened it. ShowInvMain runs all this either
 * visibly or as an unseen automatic save.
 */
#include "costing/orders/TInvMain.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "core/export/ExcelExport.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TSelectedObj.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "costing/invreports/model/MaterialNorms.h"
#include "costing/orders/TInvDet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

using namespace ravel;
using namespace costnum;

namespace {

// Serves both as the object name and as the settings key, so another value would leave the users'
// saved layouts unread.
const QString InvMainClass = QStringLiteral("TInvMain");

// The suffix is joined without a separator: "ppp" gives a key ending in \TInvMainppp, a sibling of
// the window's own key and not a child of it.
QString invMainKey(const QString& suffix = {}) {
    return RegKeyPath() + QLatin1Char('\\') + InvMainClass + suffix;
}

// Grouped by thousands as every figure shown («2 200,00»); the export reads the group marks back.
QString costText(const CostNum& v) {
    // A figure that does not exist leaves the cell empty, which keeps it apart from a computed
    // zero.
    return v ? DisplayFormat::formatFloat(*v, QStringLiteral("#,##0.00")) : QString();
}

QLineEdit* invEdit(QWidget* parent, const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    // The grey base is given to edits that are created read-only. applyReadOnly later switches the
    // flag alone and leaves the colour.
    if (readOnly) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(232, 230, 225));
        e->setPalette(p);
    }
    return e;
}

QPushButton* invButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

DataGridColumn invColumn(const char* field, const QString& title, bool readOnly = false, bool sum = false,
                         int width = 0) {
    DataGridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = title;
    c.readOnly = readOnly;
    c.width = width;
    // The footer cell has an effect only in a grid that also sets a footer row count.
    if (sum)
        c.footers = {DataGridFooterCell{DataGridFooterCell::Kind::Sum, {}, {}, {}}};
    return c;
}

// Text that is not a number becomes a null value without any message. CheckHeader therefore checks
// the number edits before it lets putHeader read them.
Value numberFromEdit(const QLineEdit* e) {
    double v = 0;
    return NumberParser().readDouble(e->text(), &v) == NumberParser::Status::Number ? Value(v) : Value();
}

// Written without thousands marks, unlike costText, because the user edits this text and
// numberFromEdit reads it back.
QString numberForEdit(const Value& v) {
    return v.isNull() ? QString() : DisplayFormat::formatFloat(v.toDouble(), QStringLiteral("0.00"));
}

// Action texts can hold ampersands as shortcut marks, which must not show up in a window title.
QString withoutAmpersands(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

// Row kinds of the costing tables and how they look.
bool boldKind(int kind) {
    return kind == 10 || kind == 12 || kind == 14 || kind == 15 || kind == 16;
}

// The kinds whose cell in the total column fillCostGrid blacks out on the fact page.
bool noTotalKind(int kind) {
    return kind == 1 || kind == 2 || kind == 9 || kind == 10 || kind == 11 || kind == 12 || kind == 16;
}

// Kinds 3, 4 and 6 to 10: fillCostGrid tints their section cells green on the fact page. Kind 5 is
// left out.
bool inputKind(int kind) {
    return kind == 3 || kind == 4 || (kind >= 6 && kind <= 10);
}

} // namespace

// Builds the widgets only; no order is read until LoadOrder. The pages are added in the order of
// their tabs, and the saved layouts are applied last, when the grids have their columns.
TInvMain::TInvMain(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM->rsCA) {
    setObjectName(InvMainClass);
    setWindowTitle(CaptionOrder);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(970, 595);
    m_actions.aVisa = namedAction(this, "aVisa", QStringLiteral("Завизировать план"));
    m_actions.aVisaFact = namedAction(this, "aVisaFact", QStringLiteral("Завизировать факт"));
    m_actions.aAddWare = namedAction(this, "aAddWare", QStringLiteral("Добавить товар"));
    m_actions.aDelWare = namedAction(this, "aDelWare", QStringLiteral("Убрать товар"));
    m_actions.aClearWare = namedAction(this, "aClearWare", QStringLiteral("Очистить"));
    // Off until an order is loaded. After that wareViewChanged and updateWareActions decide,
    // depending on the section chosen, the lines and the plan visa.
    for (QAction* a : {m_actions.aAddWare, m_actions.aDelWare, m_actions.aClearWare})
        a->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    buildHeader(header);
    layout->addWidget(header);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    buildTimePage();
    buildWarePage();
    buildCostPages();
    // Created without a parent, because addTab hands the page to the tab widget, which then owns
    // it.
    tsComment = new QWidget;
    tsComment->setObjectName(QStringLiteral("tsComment"));
    auto* commentLayout = new QVBoxLayout(tsComment);
    DBMemo1 = new QPlainTextEdit(tsComment);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    commentLayout->addWidget(DBMemo1);
    PageControl1->addTab(tsComment, QStringLiteral("Комментарий"));
    buildReportPage();

    auto* bottom = new QHBoxLayout;
    sbViza = new QToolButton(this);
    sbViza->setObjectName(QStringLiteral("sbViza"));
    sbViza->setText(QStringLiteral("Завизировать"));
    sbViza->setPopupMode(QToolButton::InstantPopup);
    auto* visaMenu = new QMenu(sbViza);
    visaMenu->addActions({m_actions.aVisa, m_actions.aVisaFact});
    sbViza->setMenu(visaMenu);
    bottom->addWidget(sbViza);
    bottom->addStretch(1);
    btnOk = invButton(this, "btnOk", QStringLiteral("OK"));
    btnCancel = invButton(this, "btnCancel", QStringLiteral("Отмена"));
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    connectGuarded(btnOk, &QPushButton::clicked, this, &TInvMain::onOk);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(m_actions.aVisa, &QAction::triggered, this, [this] { onVisa(false); });
    connectGuarded(m_actions.aVisaFact, &QAction::triggered, this, [this] { onVisa(true); });
    // Entering the preliminary page computes it anew, so it reflects what was typed on the other
    // pages. CalcPreliminary writes to the order record, hence the test that the order is open.
    connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (PageControl1->widget(page) == tsPred && m_model.order().active())
            guarded([this] { CalcPreliminary(); });
    });

    // Each grid has its own key, and the destructor has to save under the same ones. The two cost
    // grids store widths only, the data grids a whole layout.
    LoadGridColWidths(asgInv, invMainKey());
    LoadGridColWidths(asgPrev, invMainKey(QStringLiteral("ppp")));
    LoadGridLayout(grdTime, invMainKey(QStringLiteral("ttt")));
    LoadGridLayout(grdRaw, invMainKey(QStringLiteral("www")));
    LoadGridLayout(dbgBGP, invMainKey(QStringLiteral("dbgBGP")));
    LoadGridLayout(dbgB, invMainKey(QStringLiteral("dbgB")));
    LoadSplitter(Splitter1, invMainKey(QStringLiteral("Splitter")));
}

void TInvMain::keyPressEvent(QKeyEvent* event) {
    // Escape no control took acts as Отмена, as in the other editors.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button, so Escape and a click on it take the same path: the window
        // closes and saves nothing.
        btnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

TInvMain::~TInvMain() {
    // Members and child widgets are still alive here, so the grids can be read. An exception must
    // not leave the destructor.
    try {
        // The plan or fact view of the raw-material page is not part of its layout.
        for (int i = 0; i < grdRaw->columnCount(); ++i)
            grdRaw->setColumnVisible(i, true);
        SaveGridColWidths(asgInv, invMainKey());
        SaveGridColWidths(asgPrev, invMainKey(QStringLiteral("ppp")));
        SaveGridLayout(grdTime, invMainKey(QStringLiteral("ttt")));
        SaveGridLayout(grdRaw, invMainKey(QStringLiteral("www")));
        SaveGridLayout(dbgBGP, invMainKey(QStringLiteral("dbgBGP")));
        SaveGridLayout(dbgB, invMainKey(QStringLiteral("dbgB")));
        SaveSplitter(Splitter1, invMainKey(QStringLiteral("Splitter")));
        // A closing window is already hidden at this point, so visibility alone would miss it; the
        // attribute tells that it was shown or hidden at some time. A window that ShowInvMain ran
        // automatically was never shown and must not overwrite the saved placement.
        if (isVisible() || testAttribute(Qt::WA_WState_ExplicitShowHide))
            SaveFormPlacement(this, invMainKey());
    } catch (const std::exception&) {
        // A lost layout is not worth an error while a window closes.
    }
}

void TInvMain::buildHeader(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    edNum = invEdit(panel, "edNum");
    DateEdit1 = new OptionalDateEdit(panel);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    edName = invEdit(panel, "edName");
    edOwnName = invEdit(panel, "edOwnName");
    edKomposit = invEdit(panel, "edKomposit");
    edAmount1 = invEdit(panel, "edAmount1");
    DBEdit12 = invEdit(panel, "DBEdit12");
    DBEdit15 = invEdit(panel, "DBEdit15", true);
    DBEdit18 = invEdit(panel, "DBEdit18", true);
    // Each logical column takes two of the grid's: the label goes to col * 2 and the editor to col
    // * 2 + 1, so col 2 lands in 4 and 5.
    const auto put = [&](int row, int col, const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, panel), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("Заказ"), edNum);
    put(0, 1, QStringLiteral("Дата"), DateEdit1);
    put(0, 2, QStringLiteral("Количество план."), edAmount1);
    put(1, 0, QStringLiteral("Название"), edName);
    put(1, 1, QStringLiteral("Заказчик"), edOwnName);
    put(1, 2, QStringLiteral("Количество факт."), DBEdit12);
    put(2, 0, QStringLiteral("Композиция"), edKomposit);
    put(2, 1, QStringLiteral("Проверил план"), DBEdit15);
    // Named by their labels above.
    NumberField::attach(edNum, {}, NumberField::Kind::Whole);
    // These two edits and edNum are the ones that CheckHeader later passes to NumberField::check;
    // a further number edit needs both places.
    NumberField::attach(edAmount1, {});
    NumberField::attach(DBEdit12, {});
    put(2, 2, QStringLiteral("Проверил факт"), DBEdit18);
    // By the numbering in put, 1, 3 and 5 are the editor columns, so spare width goes to the
    // editors and not to the labels.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 1);
}

void TInvMain::buildTimePage() {
    tsTime = new QWidget;
    tsTime->setObjectName(QStringLiteral("tsTime"));
    auto* l = new QVBoxLayout(tsTime);
    auto* bar = new QHBoxLayout;
    BitBtn1 = invButton(tsTime, "BitBtn1", QStringLiteral("В Excel"));
    bar->addWidget(BitBtn1);
    bar->addStretch(1);
    l->addLayout(bar);
    grdTime = new DataGrid(tsTime);
    grdTime->setObjectName(QStringLiteral("grdTime"));
    // The footer row shows the sums of the columns created with the sum flag. The report export
    // also reads the total of Val2 from it.
    grdTime->setFooterRowCount(1);
    grdTime->setDataSet(&m_model.times());
    // The lines' grids keep their widths while figures are typed: a column that widened to a longer sum
    // would move the cell the next click was aimed at.
    grdTime->setColumns(
        {invColumn("LName", QStringLiteral("Линия"), true, false, 160),
         invColumn("Name", QStringLiteral("Действие"), true, false, 150),
         invColumn("ValPlan2", QStringLiteral("План|Время (доли часов)"), false, false, 120),
         invColumn("ValPlanShown", QStringLiteral("План|Время (часов:минут)"), true, false, 120),
         invColumn("TimePricePlan", QStringLiteral("План|Цена часа"), true, false, 80),
         invColumn("SummPlan", QStringLiteral("План|Сумма"), true, true, 90),
         invColumn("Val2", QStringLiteral("Факт|Время (доли часов)"), false, true, 120),
         invColumn("ValShown", QStringLiteral("Факт|Время (часов:минут)"), true, false, 120),
         invColumn("SummF", QStringLiteral("Факт|Сумма"), true, true, 90),
         invColumn("rrr", QStringLiteral("Разница|В часах"), true, false, 70),
         invColumn("rrrPPP", QStringLiteral("Разница|Сумма"), true, true, 90)});
    // Over plan red, under plan green, once the fact is in.
    grdTime->setRowStyleFunction([this](int row, DataGridRowStyle& style) {
        const ClientDataSet& t = m_model.times();
        // Val tells whether a fact was entered at all, while Val2 and ValPlan2 are compared. A row
        // without a fact keeps the plain look instead of counting as under plan.
        if (t.valueAt(row, t.fieldIndex(QStringLiteral("Val"))).isNull())
            return;
        const double fact = t.valueAt(row, t.fieldIndex(QStringLiteral("Val2"))).toDouble();
        const double plan = t.valueAt(row, t.fieldIndex(QStringLiteral("ValPlan2"))).toDouble();
        // A fact of 2.5 against a plan of 2 is bold red, 1.5 is bold dark green, and exactly 2
        // stays plain.
        if (fact != plan) {
            style.bold = true;
            style.foreground = fact > plan ? QColor(Qt::red) : QColor(Qt::darkGreen);
        }
    });
    l->addWidget(grdTime, 1);
    PageControl1->addTab(tsTime, QStringLiteral("Временные затраты"));
    connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // The title takes the number as it stands in the edit, whether or not it has been
            // saved.
            ExportEhGridToExcel(*grdTime, QStringLiteral("Временные затраты, заказ №") + edNum->text());
        });
    });
}

void TInvMain::buildWarePage() {
    tsWare = new QWidget;
    tsWare->setObjectName(QStringLiteral("tsWare"));
    auto* l = new QVBoxLayout(tsWare);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Участок"), tsWare));
    cbMnList = new QComboBox(tsWare);
    cbMnList->setObjectName(QStringLiteral("cbMnList"));
    top->addWidget(cbMnList);
    btnGetRaw = invButton(tsWare, "btnGetRaw", QStringLiteral("Прочитать сырье"));
    top->addWidget(btnGetRaw);
    BitBtn2 = invButton(tsWare, "BitBtn2", QStringLiteral("В Excel"));
    top->addWidget(BitBtn2);
    cbFFF = new QComboBox(tsWare);
    cbFFF->setObjectName(QStringLiteral("cbFFF"));
    cbFFF->addItems({QStringLiteral("Показывать все"), QStringLiteral("Показывать только план"),
                     QStringLiteral("Показывать только факт")});
    top->addWidget(cbFFF);
    sbDetRaw = new QToolButton(tsWare);
    sbDetRaw->setObjectName(QStringLiteral("sbDetRaw"));
    sbDetRaw->setText(QStringLiteral("Детализация"));
    sbDetRaw->setPopupMode(QToolButton::InstantPopup);
    // Empty for now: LoadOrder fills it with one entry per section of the loaded order.
    pmDetRaw = new QMenu(sbDetRaw);
    pmDetRaw->setObjectName(QStringLiteral("pmDetRaw"));
    sbDetRaw->setMenu(pmDetRaw);
    top->addWidget(sbDetRaw);
    top->addStretch(1);
    l->addLayout(top);
    auto* bar = new QToolBar(tsWare);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({m_actions.aAddWare, m_actions.aDelWare, m_actions.aClearWare});
    l->addWidget(bar);
    grdRaw = new DataGrid(tsWare);
    grdRaw->setObjectName(QStringLiteral("grdRaw"));
    grdRaw->setMultiSelect(true);
    grdRaw->setFooterRowCount(1);
    grdRaw->setDataSet(&m_model.wares());
    DataGridColumn number = invColumn("Numb", QStringLiteral("№№"), true, false, 32);
    // Marks the column as one that shows the row's number.
    number.rowNumber = true;
    DataGridColumn fpp = invColumn("FPP", QStringLiteral("ФПП"), true, false, 24);
    fpp.verticalTitle = true;
    grdRaw->setColumns({number, fpp, invColumn("GName", QStringLiteral("Наименование"), true, false, 220),
                        invColumn("MSName", QStringLiteral("План|Ед. изм"), true, false, 50),
                        invColumn("AmountPlan", QStringLiteral("План|Кол-во"), false, true, 80),
                        invColumn("PricePlan", QStringLiteral("План|Цена"), false, false, 80),
                        invColumn("SummOper2", QStringLiteral("План|Сумма"), true, true, 90),
                        invColumn("Amount", QStringLiteral("Факт|Кол-во"), true, true, 80),
                        invColumn("PriceAvg", QStringLiteral("Факт|Ср. цена"), true, false, 80),
                        invColumn("Summ", QStringLiteral("Факт|Сумма"), true, true, 90),
                        invColumn("Delta", QStringLiteral("Разница"), true, true, 90),
                        invColumn("MNName", QStringLiteral("Участок"), true, false, 140)});
    grdRaw->setRowStyleFunction([this](int row, DataGridRowStyle& style) {
        const ClientDataSet& w = m_model.wares();
        const auto at = [&](const char* f) {
            return w.valueAt(row, w.fieldIndex(QLatin1String(f))).toDouble();
        };
        // With a plan of 10 and a plan sum of 100, a fact sum of 120 and a difference of 20 give
        // bold red; a fact sum of 90 gives bold dark green. With no fact sum the row is bold but
        // not coloured. A planned quantity under 0.005 counts as none and greys the row. The sign
        // of the difference plays no part.
        const double plan = std::fabs(at("AmountPlan"));
        if (plan > 0.005 && std::fabs(at("Delta")) > 0.005) {
            style.bold = true;
            const double fact = at("Summ");
            if (fact != 0.0)
                style.foreground = fact > at("SummOper2") ? QColor(Qt::red) : QColor(Qt::darkGreen);
        } else if (plan < 0.005) {
            style.foreground = palette().color(QPalette::Disabled, QPalette::Text);
        }
    });
    l->addWidget(grdRaw, 1);
    PageControl1->addTab(tsWare, QStringLiteral("Сырьевые затраты"));

    // The signal also comes when code moves the combo to another entry. btnGetRaw, onOk and onVisa
    // rely on that: setting index 0 is how they lift the section filter.
    connectGuarded(cbMnList, &QComboBox::currentIndexChanged, this, [this] { wareViewChanged(); });
    connectGuarded(cbFFF, &QComboBox::currentIndexChanged, this, [this] {
        wareViewChanged();
        // Index 1 leaves the plan columns and index 2 the fact columns, told apart by how the
        // title begins. Columns with neither word, such as the name or the difference, stay
        // visible.
        for (int i = 0; i < grdRaw->columnCount(); ++i) {
            const QString title = grdRaw->column(i).title;
            if (title.startsWith(QStringLiteral("План")))
                grdRaw->setColumnVisible(i, cbFFF->currentIndex() != 2);
            else if (title.startsWith(QStringLiteral("Факт")))
                grdRaw->setColumnVisible(i, cbFFF->currentIndex() != 1);
        }
    });
    // The section is set back to all before the lines are read again, and the typed header goes
    // into the order record first. The actions are updated outside the guard, so they are right
    // after a failure too.
    connectGuarded(btnGetRaw, &QPushButton::clicked, this, [this] {
        guarded([this] {
            cbMnList->setCurrentIndex(0);
            WaitCursor wait;
            putHeader();
            m_model.reloadRawLines();
        });
        updateWareActions();
    });
    connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] {
        guarded([this] {
            ExportEhGridToExcel(*grdRaw, QStringLiteral("Сырьевые затраты, заказ №") + edNum->text());
        });
    });
    connectGuarded(m_actions.aAddWare, &QAction::triggered, this, [this] { pickWare(false); });
    connectGuarded(m_actions.aDelWare, &QAction::triggered, this, &TInvMain::deleteWares);
    connectGuarded(m_actions.aClearWare, &QAction::triggered, this, &TInvMain::clearWares);
    connectGuarded(grdRaw, &DataGrid::rowActivated, this, [this] {
        // The ware's name cell chooses another ware for the line.
        if (grdRaw->currentColumn() == grdRaw->columnOfField(QStringLiteral("GName")) &&
            !grdRaw->readOnly() && !m_model.planVisaed() && !m_model.wares().isEmpty())
            pickWare(true);
    });
    // Deleting and clearing need at least one line, so the actions are checked whenever lines
    // appear, disappear or are replaced.
    connectGuarded(&m_model.wares(), &ClientDataSet::dataReset, this, &TInvMain::updateWareActions);
    connectGuarded(&m_model.wares(), &ClientDataSet::rowInserted, this, &TInvMain::updateWareActions);
    connectGuarded(&m_model.wares(), &ClientDataSet::rowRemoved, this, &TInvMain::updateWareActions);
}

void TInvMain::buildCostPages() {
    const auto costGrid = [](QWidget* page, const char* name) {
        auto* g = new StringGrid(page);
        g->setObjectName(QString::fromLatin1(name));
        g->setEditable(false);
        g->setDefaultRowHeight(18);
        // The columns are there before the user's widths are read back, which later fills keep.
        g->setColCount(TInvObj::SectionCount + 3);
        g->setRowCount(2);
        g->setFixedCols(1);
        g->setFixedRows(1);
        g->setColWidth(0, 20);
        g->setColWidth(1, 211);
        for (int c = 2; c < g->colCount(); ++c)
            g->setColWidth(c, 110);
        return g;
    };
    tsPred = new QWidget;
    tsPred->setObjectName(QStringLiteral("tsPred"));
    auto* pl = new QVBoxLayout(tsPred);
    auto* pbar = new QHBoxLayout;
    Button4 = invButton(tsPred, "Button4", QStringLiteral("Пересчитать"));
    BitBtn3 = invButton(tsPred, "BitBtn3", QStringLiteral("В Excel"));
    pbar->addWidget(Button4);
    pbar->addWidget(BitBtn3);
    pbar->addStretch(1);
    pl->addLayout(pbar);
    asgPrev = costGrid(tsPred, "asgPrev");
    pl->addWidget(asgPrev, 1);
    PageControl1->addTab(tsPred, QStringLiteral("Предварительная себестоимость"));

    tsTab = new QWidget;
    tsTab->setObjectName(QStringLiteral("tsTab"));
    auto* fl = new QVBoxLayout(tsTab);
    auto* fbar = new QHBoxLayout;
    btnCalcInv = invButton(tsTab, "btnCalcInv", QStringLiteral("Затраты"));
    BitBtn4 = invButton(tsTab, "BitBtn4", QStringLiteral("В Excel"));
    sbDet = new QToolButton(tsTab);
    sbDet->setObjectName(QStringLiteral("sbDet"));
    sbDet->setText(QStringLiteral("Детализация"));
    sbDet->setPopupMode(QToolButton::InstantPopup);
    // Filled by LoadOrder, like the detail menu of the raw-material page.
    pmDet = new QMenu(sbDet);
    pmDet->setObjectName(QStringLiteral("pmDet"));
    sbDet->setMenu(pmDet);
    Button6 = invButton(tsTab, "Button6", QStringLiteral("Обновить тарифы"));
    for (QWidget* w : std::initializer_list<QWidget*>{btnCalcInv, BitBtn4, sbDet, Button6})
        fbar->addWidget(w);
    fbar->addStretch(1);
    fl->addLayout(fbar);
    asgInv = costGrid(tsTab, "asgInv");
    fl->addWidget(asgInv, 1);
    PageControl1->addTab(tsTab, QStringLiteral("Фактическая себестоимость"));

    connectGuarded(Button4, &QPushButton::clicked, this, [this] { guarded([this] { CalcPreliminary(); }); });
    connectGuarded(btnCalcInv, &QPushButton::clicked, this, &TInvMain::calcFact);
    connectGuarded(Button6, &QPushButton::clicked, this, &TInvMain::updateTariffs);
    // The two slots below capture this lambda by value, since the local one is gone when the
    // method returns.
    const auto exportGrid = [this](StringGrid* g) {
        guarded([&] {
            ExportAdvGridToExcel(*g, QStringLiteral("Заказ №") + edNum->text(), QStringLiteral("0.##"));
        });
    };
    connectGuarded(BitBtn3, &QPushButton::clicked, this, [this, exportGrid] { exportGrid(asgPrev); });
    connectGuarded(BitBtn4, &QPushButton::clicked, this, [this, exportGrid] { exportGrid(asgInv); });
}

void TInvMain::buildReportPage() {
    tsBuh = new QWidget;
    tsBuh->setObjectName(QStringLiteral("tsBuh"));
    auto* l = new QVBoxLayout(tsBuh);
    auto* top = new QHBoxLayout;
    ceKlishe_Inv = invEdit(tsBuh, "ceKlishe_Inv", true);
    cePlenka_Inv = invEdit(tsBuh, "cePlenka_Inv", true);
    ceKlishe_price = invEdit(tsBuh, "ceKlishe_price", true);
    cePlenka_price = invEdit(tsBuh, "cePlenka_price", true);
    const auto put = [&](const QString& label, QLineEdit* e) {
        // Wide enough for a figure in the millions, as the page shows it.
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-999 999 999,00")) + 12);
        top->addWidget(new QLabel(label, tsBuh));
        top->addWidget(e);
    };
    put(QStringLiteral("Себестоимость клише"), ceKlishe_Inv);
    put(QStringLiteral("Себестоимость пленки"), cePlenka_Inv);
    put(QStringLiteral("Стоимость клише"), ceKlishe_price);
    put(QStringLiteral("Стоимость пленки"), cePlenka_price);
    Button5 = invButton(tsBuh, "Button5", QStringLiteral("Пересчитать"));
    BitBtn5 = invButton(tsBuh, "BitBtn5", QStringLiteral("В Excel"));
    top->addWidget(Button5);
    top->addWidget(BitBtn5);
    l->addLayout(top);
    Splitter1 = new QSplitter(Qt::Vertical, tsBuh);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Splitter1 has to exist before the first call, because each group box is created inside it.
    // The panes stand in the order of the calls, products above materials.
    const auto reportGrid = [this](const QString& caption, const char* name, ClientDataSet& ds) {
        auto* box = new QGroupBox(caption, Splitter1);
        auto* bl = new QVBoxLayout(box);
        auto* g = new DataGrid(box);
        g->setObjectName(QString::fromLatin1(name));
        g->setReadOnly(true);
        g->setDataSet(&ds);
        bl->addWidget(g);
        Splitter1->addWidget(box);
        return g;
    };
    dbgBGP = reportGrid(QStringLiteral("Произведено"), "dbgBGP", m_model.buhProducts());
    dbgBGP->setColumns(
        {invColumn("GName", QStringLiteral("Наименование")), invColumn("MSName", QStringLiteral("Ед. изм")),
         invColumn("DateCreate", QStringLiteral("Дата")), invColumn("Amount", QStringLiteral("Кол-во"))});
    dbgB = reportGrid(QStringLiteral("Расход сырья"), "dbgB", m_model.buh());
    dbgB->setColumns(
        {invColumn("GName", QStringLiteral("Наименование")), invColumn("MSName", QStringLiteral("Ед. изм")),
         invColumn("Amount", QStringLiteral("Кол-во")), invColumn("Summ", QStringLiteral("Сумма"))});
    for (DataGrid* g : {dbgBGP, dbgB})
        for (int i = 0; i < g->columnCount(); ++i) {
            // column() is worked on as a copy here, so the change takes effect only through
            // setColumn. The date gets a date format and the rest a number format, which is then
            // cleared for the two text columns.
            DataGridColumn c = g->column(i);
            c.displayFormat =
                c.fieldName == u"DateCreate" ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("0.00");
            if (c.fieldName == u"GName" || c.fieldName == u"MSName")
                c.displayFormat.clear();
            g->setColumn(i, c);
        }
    l->addWidget(Splitter1, 1);
    PageControl1->addTab(tsBuh, QStringLiteral("Отчет"));
    connectGuarded(Button5, &QPushButton::clicked, this, &TInvMain::recalcReport);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, [this] {
        // The report's datasets and the prices in m_report come from recalcReport, so without an
        // open dataset there is nothing to export and the user is told to compute first.
        if (!m_model.buh().active()) {
            DialogService::error(TxtReportFirst, {}, this);
            return;
        }
        guarded([this] {
            // Checked before the export starts, so a failure ends the command while nothing has
            // been written.
            CheckExcel();
            WaitCursor wait;
            // The film and plate prices are those of the last recalculation, while the hours come
            // from the time grid's footer as it stands now.
            MaterialNormsToExcel({edNum->text(), &m_model.buh(), &m_model.buhProducts(), m_report.platePrice,
                                  m_report.filmPrice,
                                  grdTime->footerText(grdTime->columnOfField("Val2"), 0)});
        });
    });
}

// Returns true only when run came to its end. An Error has already been shown when false comes
// back, so callers just stop and add no message of their own; a SilentAbort gives false without
// any message. Other exceptions pass through.
bool TInvMain::guarded(const std::function<void()>& run) {
    try {
        run();
        return true;
    } catch (const SilentAbort&) {
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
    }
    return false;
}

// Reads the order and brings every page in line with it. It also runs a second time on the same
// window, when onVisa throws unsaved edits away, so whatever it fills has to be cleared first.
void TInvMain::LoadOrder(QWidget* notify, qint64 orderId, bool copy) {
    PageControl1->setCurrentWidget(tsTime);
    btnGetRaw->setVisible(true);
    m_notify = notify;
    {
        WaitCursor wait;
        m_model.load(orderId, copy);
    }
    const TInvObj& fact = m_model.fact();
    // Clearing deletes the old entries together with their connections, so a reload does not leave
    // a menu entry that acts twice.
    pmDet->clear();
    // The first section gets no entry here. The number passed on is one more than the index: the
    // section at index 1 opens as 2.
    for (int i = 1; i < TInvObj::SectionCount; ++i) {
        QAction* a = pmDet->addAction(fact.sections[static_cast<size_t>(i)].sectionCaption);
        connectGuarded(a, &QAction::triggered, this, [this, a, i] {
            // Tested at the click and not while the menu is built, so an opener registered later
            // still works.
            if (Openers::get().ShowBJdetForInv)
                guarded([&] {
                    Openers::get().ShowBJdetForInv(TxtDetail + withoutAmpersands(a->text()), edNum->text(),
                                                   names::id::CostingBusiness, i + 1);
                });
        });
    }
    pmDet->addSeparator();
    connectGuarded(pmDet->addAction(TxtProducts), &QAction::triggered, this,
                   [this] { guarded([this] { ShowInvDet(m_model.orderId(), -1, CaptionProducts); }); });
    pmDetRaw->clear();
    // Clearing and refilling would each change the index and run wareViewChanged on a half-filled
    // list. It is called once by hand further down, when the header and the rights are in place.
    cbMnList->blockSignals(true);
    cbMnList->clear();
    cbMnList->addItem(QStringLiteral("Все участки..."), QVariant(qint64(-1)));
    for (const TLineObj& s : fact.sections) {
        // Copied because the slot runs long after the loop variable is gone.
        const qint64 mn = s.mnId;
        QAction* a = pmDetRaw->addAction(s.sectionCaption);
        connectGuarded(a, &QAction::triggered, this, [this, a, mn] {
            guarded([&] { ShowInvDet(m_model.orderId(), mn, TxtDetail + withoutAmpersands(a->text())); });
        });
        cbMnList->addItem(s.sectionCaption, QVariant(mn));
    }
    cbMnList->setCurrentIndex(0);
    cbMnList->blockSignals(false);
    showHeader();
    if (m_model.isNew())
        setWindowTitle(CaptionNewOrder);
    // Each visa can be set here while it is missing, and the button stays usable until both are
    // there.
    m_actions.aVisa->setEnabled(!m_model.planVisaed());
    m_actions.aVisaFact->setEnabled(!m_model.factVisaed());
    sbViza->setEnabled(!m_model.planVisaed() || !m_model.factVisaed());
    // Has to be known before applyReadOnly and wareViewChanged, which both ask the model with it.
    m_holdsRight = DM->HasRight(func::Costing, Value());
    applyReadOnly();
    PageControl1->setTabVisible(PageControl1->indexOf(tsBuh), m_holdsRight);
    wareViewChanged();
    FillFactGrid();
}

// Locks in two stages: first whatever the model calls read-only as a whole, then, once the plan
// has its visa, the plan columns of grids that may otherwise still be edited.
void TInvMain::applyReadOnly() {
    const bool ro = m_model.readOnly(m_holdsRight);
    grdTime->setReadOnly(ro);
    grdRaw->setReadOnly(ro);
    for (QLineEdit* e : {edNum, edAmount1, DBEdit12})
        e->setReadOnly(ro);
    DateEdit1->setEnabled(!ro);
    for (QWidget* w : std::initializer_list<QWidget*>{Button4, btnCalcInv, btnGetRaw, DBMemo1})
        w->setEnabled(!ro);
    if (!m_model.planVisaed())
        return;
    // The plan is approved: its figures and the choice of wares stay as they are.
    for (DataGrid* g : {grdTime, grdRaw})
        for (int i = 0; i < g->columnCount(); ++i)
            if (g->column(i).title.contains(QStringLiteral("План|")) || g->column(i).fieldName == u"GName")
                g->setColumnReadOnly(i, true);
}

// Copies the order record into the edits, the counterpart of putHeader. A null number or date
// leaves its edit empty, which putHeader turns back into null.
void TInvMain::showHeader() {
    ClientDataSet& o = m_model.order();
    const auto text = [&](const char* f) { return o.fieldByName(QLatin1String(f))->asString(); };
    const Value number = o.fieldByName(QStringLiteral("PrjNum"))->value();
    edNum->setText(number.isNull() ? QString() : QString::number(number.toInt()));
    const Value date = o.fieldByName(QStringLiteral("PrjDate"))->value();
    if (date.isNull())
        DateEdit1->clear();
    else
        DateEdit1->setOptionalDate(date.toDateTime().toQDateTime().date());
    edName->setText(text("Name"));
    edOwnName->setText(text("OwnName"));
    edKomposit->setText(text("Komposit"));
    edAmount1->setText(numberForEdit(o.fieldByName(QStringLiteral("Amount1"))->value()));
    DBEdit12->setText(numberForEdit(o.fieldByName(QStringLiteral("Amount2"))->value()));
    DBEdit15->setText(text("FIO"));
    DBEdit18->setText(text("FIOFFF"));
    DBMemo1->setPlainText(text("Comment"));
}

// Writes the edits into the order record in memory; storing it is left to SaveOrder. It checks
// nothing, and a number that cannot be read is written as null.
void TInvMain::putHeader() {
    ClientDataSet& o = m_model.order();
    // A record already being edited or inserted must not be put into edit mode again.
    if (o.state() == DataSetState::Browse)
        o.edit();
    // A field is written only when its value differs, so calling this before every computation
    // does not touch fields the user left alone.
    const auto set = [&](const char* f, const Value& v) {
        Field* field = o.fieldByName(QLatin1String(f));
        if (field->value() != v)
            field->setValue(v);
    };
    // An empty edit stands for null and not for an empty string; otherwise a field that was null
    // would count as changed just by being shown.
    const auto textValue = [](const QString& t) { return t.isEmpty() ? Value() : Value(t); };
    qint64 number = 0;
    set("PrjNum", NumberParser().readInteger(edNum->text(), &number) == NumberParser::Status::Number
                      ? Value(number)
                      : Value());
    set("PrjDate", DateEdit1->isEmpty() ? Value() : Value(DateTime::fromQDate(DateEdit1->optionalDate())));
    set("Name", textValue(edName->text()));
    set("OwnName", textValue(edOwnName->text()));
    set("Komposit", textValue(edKomposit->text()));
    set("Amount1", numberFromEdit(edAmount1));
    set("Amount2", numberFromEdit(DBEdit12));
    set("Comment", textValue(DBMemo1->toPlainText()));
    o.post();
}

bool TInvMain::CheckHeader() {
    // A number half typed is named before the header reads it as none.
    for (QLineEdit* e : {edNum, edAmount1, DBEdit12})
        if (!NumberField::check(e))
            return false;
    // The model checks the record and not the edits, so the typed header has to be in it first.
    putHeader();
    const orderrec::HeaderCheck c = m_model.checkHeader();
    if (c.passed())
        return true;
    DialogService::show(MessageKind::Error, orderrec::CaptionNoData, c.message, MessageButton::Ok,
                        MessageButton::Ok, this);
    // Leads the user to the edit that failed. A field other than the three named here ends at the
    // planned quantity.
    QWidget* focus = c.field == u"PrjNum"    ? static_cast<QWidget*>(edNum)
                     : c.field == u"PrjDate" ? static_cast<QWidget*>(DateEdit1)
                     : c.field == u"Name"    ? static_cast<QWidget*>(edName)
                                             : static_cast<QWidget*>(edAmount1);
    focus->setFocus();
    return false;
}

// Rewrites a whole cost grid from the model's rows while keeping the cursor and the scroll
// position. The fact flag adds the blacked-out and tinted cells, which the preliminary page does
// not have.
void TInvMain::fillCostGrid(StringGrid* grid, const QVector<costcalc::GridRow>& rows, bool fact) {
    const int col = grid->currentCol();
    const int row = grid->currentRow();
    // The rows in view stay in view: a refresh is read where the user had scrolled to.
    const int top = grid->view()->verticalScrollBar()->value();
    const int left = grid->view()->horizontalScrollBar()->value();
    const int sections = TInvObj::SectionCount;
    // Column 0 is fixed and 1 holds the labels, so the sections start at 2 and the total follows
    // the last of them.
    const int total = sections + 2;
    grid->clearCells();
    // One more than the data rows, for the captions in row 0; entry r of the table therefore goes
    // to grid row r + 1.
    grid->setRowCount(static_cast<int>(rows.size()) + 1);
    grid->setCell(1, 0, QStringLiteral("Параметр"));
    for (int s = 0; s < sections; ++s)
        grid->setCell(s + 2, 0, m_model.fact().sections[static_cast<size_t>(s)].sectionCaption);
    grid->setCell(total, 0, QStringLiteral("ИТОГО"));
    for (int c = 0; c <= total; ++c)
        grid->setCellAlignment(c, 0, Qt::AlignCenter);
    for (int r = 0; r < rows.size(); ++r) {
        const costcalc::GridRow& gr = rows[r];
        const int y = r + 1;
        grid->setCell(1, y, gr.label);
        // The row's kind is kept with its label cell, next to the text.
        grid->setObject(1, y, QVariant(gr.kind));
        grid->setCellAlignment(1, y, Qt::AlignRight | Qt::AlignVCenter);
        // The loop includes c == sections because a row carries one cell more than there are
        // sections: the last is the total. With four sections c runs from 0 to 4, and 4 goes to
        // column 6.
        for (int c = 0; c <= sections; ++c) {
            const int x = c + 2;
            grid->setCell(x, y, costText(gr.cells[static_cast<size_t>(c)]));
            grid->setCellAlignment(x, y, Qt::AlignRight | Qt::AlignVCenter);
            grid->setCellBold(x, y, boldKind(gr.kind) || x == total);
            if (x == total)
                grid->setCellColor(x, y, QColor(243, 242, 241));
            if (!fact)
                continue;
            // No figure exists where the plate-making and printing sections would take a product, nor a
            // total of a per-section figure.
            const bool none = (x == total && noTotalKind(gr.kind)) ||
                              (x < 4 && (gr.kind == 1 || gr.kind == 2 || gr.kind == 11));
            if (none)
                grid->setCellColor(x, y, Qt::black);
            else if (x != total && inputKind(gr.kind))
                grid->setCellColor(x, y, QColor(223, 255, 223));
        }
        grid->setCellBold(1, y, boldKind(gr.kind));
    }
    // The labels, the sections' names and the figures are read whole, the bold ones too: the columns widen
    // to them, a user's wider width stays.
    for (int c = 1; c <= total; ++c)
        grid->widenColumnToTexts(c);
    // The new table may be shorter than the old one: a cursor on row 12 of a grid that now has 10
    // rows goes to row 9.
    if (col >= 0 && row >= 0)
        grid->setCurrentCell(qMin(col, grid->colCount() - 1), qMin(row, grid->rowCount() - 1));
    // Comes last because moving the current cell can itself scroll the grid.
    grid->view()->verticalScrollBar()->setValue(top);
    grid->view()->horizontalScrollBar()->setValue(left);
}

void TInvMain::FillFactGrid() {
    fillCostGrid(asgInv, m_model.factTable(), true);
}

// Does not catch errors itself; both the button and the page change call it through guarded.
void TInvMain::CalcPreliminary() {
    putHeader();
    WaitCursor wait;
    m_model.computePreliminary();
    fillCostGrid(asgPrev, m_model.preliminaryTable(), false);
}

// Computes the actual costs and redraws the fact page. The steps after the guarded part run
// whether or not it succeeded.
void TInvMain::calcFact() {
    putHeader();
    guarded([this] {
        WaitCursor wait;
        m_model.computeFact();
    });
    // What was computed before an error is shown too.
    m_model.fact().chain(false);
    // The edit is filled from the record again: if the computation changed the quantity, an old
    // text left here would be written back by the next putHeader.
    DBEdit12->setText(numberForEdit(m_model.order().fieldByName(QStringLiteral("Amount2"))->value()));
    FillFactGrid();
}

void TInvMain::updateTariffs() {
    // Without the new hour prices the costing would only repeat the old ones.
    if (!guarded([this] {
            WaitCursor wait;
            m_model.updateHourPrices();
        }))
        return;
    calcFact();
}

// Loads the report's datasets and shows its four figures. The model is read before anything on the
// page changes, so after an error the former figures stay.
void TInvMain::recalcReport() {
    putHeader();
    guarded([this] {
        WaitCursor wait;
        const InvOrderModel::ReportFigures r = m_model.loadReport();
        // Kept for the Excel export, which needs the prices as numbers and not as the texts shown.
        m_report = r;
        const QString money = QStringLiteral(",0.00;-,0.00");
        ceKlishe_Inv->setText(DisplayFormat::formatFloat(r.plateCost, money));
        cePlenka_Inv->setText(DisplayFormat::formatFloat(r.filmCost, money));
        ceKlishe_price->setText(DisplayFormat::formatFloat(r.platePrice, money));
        cePlenka_price->setText(DisplayFormat::formatFloat(r.filmPrice, money));
    });
}

// Gives -1 for all sections: for the first entry, for an empty list, whose index is -1, and for a
// section whose id is not positive.
qint64 TInvMain::selectedManufact() const {
    const qint64 mn = cbMnList->currentIndex() > 0 ? cbMnList->currentData().toLongLong() : -1;
    return mn > 0 ? mn : -1;
}

// Applies the section and the plan or fact choice to the lines. It can be called before an order
// is loaded, when there are no lines to filter yet.
void TInvMain::wareViewChanged() {
    if (!m_model.wares().active())
        return;
    guarded([this] {
        // The index is cast straight to the view, so the entries of cbFFF have to keep the order
        // of the enum's values. An index of -1 is taken as the first entry.
        m_model.setWareView(selectedManufact(),
                            static_cast<orderlines::WareView>(qMax(0, cbFFF->currentIndex())));
    });
    // Adding needs one definite section, since a new line is filed under the section chosen; with
    // all sections shown there is none to give it.
    m_actions.aAddWare->setEnabled(selectedManufact() > 0 && !m_model.planVisaed() &&
                                   !m_model.readOnly(m_holdsRight));
    updateWareActions();
}

void TInvMain::updateWareActions() {
    const bool may = m_model.wares().active() && !m_model.wares().isEmpty() && !m_model.planVisaed() &&
                     !m_model.readOnly(m_holdsRight);
    m_actions.aDelWare->setEnabled(may);
    m_actions.aClearWare->setEnabled(may);
}

// Lets the user choose a ware and puts it on a line: with replace the current line gets it,
// otherwise a line is added. Nothing changes if the choice is cancelled.
void TInvMain::pickWare(bool replace) {
    Openers& o = Openers::get();
    if (!o.SelectObject)
        return;
    ClientDataSet& w = m_model.wares();
    TSelectedObj obj;
    // The chooser starts from the ware of the current line, if it has one; on an empty list it
    // starts with nothing chosen.
    if (!w.isEmpty() && !w.fieldByName(QStringLiteral("id_Goods"))->isNull()) {
        obj.ID = w.fieldByName(QStringLiteral("id_Goods"))->value();
        obj.ObjType = objkind::Ware;
    }
    const qint64 current = w.isEmpty() ? 0 : w.fieldByName(QStringLiteral("id_Goods"))->asInteger();
    constexpr int WareKinds = 256;
    if (!o.SelectObject(this, WareKinds, Value(names::id::CostingBusiness), obj))
        return;
    const qint64 ware = obj.ID.toInt();
    if (ware != current) {
        // The ware already stands on another line. Without a Yes the cursor goes to the quantity
        // of that line, so the user can raise it there instead of adding a second one.
        if (const int other = m_model.lineOfWare(ware); other >= 0) {
            const int back = grdRaw->currentRow();
            if (DialogService::show(MessageKind::Warning, CaptionWareTwice, TxtWareTwice,
                                    MessageButton::Yes | MessageButton::No, MessageButton::No,
                                    this) != MessageButton::Yes) {
                grdRaw->setCurrentRow(other);
                grdRaw->setCurrentColumn(grdRaw->columnOfField(QStringLiteral("AmountPlan")));
                grdRaw->setFocus();
                return;
            }
            // Returns to the row noted before the question, so a replacement hits the line the
            // user started from.
            grdRaw->setCurrentRow(back);
        }
    }
    guarded([&] {
        WaitCursor wait;
        // The section's id goes along with its caption, because the lines show the section by name
        // as well.
        m_model.putWare(replace, ware, obj.Name, obj.id_Ctg_Goods, selectedManufact(),
                        cbMnList->currentText());
    });
    // The cursor follows the record the model stands on after the change. recNo counts from 1, so
    // a 0 gives -1 and moves nothing.
    if (const int row = w.recNo() - 1; row >= 0)
        grdRaw->setCurrentRow(row);
    grdRaw->setCurrentColumn(grdRaw->columnOfField(QStringLiteral("AmountPlan")));
    grdRaw->setFocus();
    updateWareActions();
}

void TInvMain::deleteWares() {
    ClientDataSet& w = m_model.wares();
    if (w.isEmpty())
        return;
    const QVector<int> chosen = grdRaw->selectedRows();
    // With several rows selected the question names their number; otherwise it names the ware of
    // the current record, which is the one deleted.
    const QString question =
        chosen.size() > 1
            ? QStringLiteral("Удалить %1 товаров?").arg(chosen.size())
            : QStringLiteral("Удалить товар \"%1\"?").arg(w.fieldByName(QStringLiteral("GName"))->asString());
    if (DialogService::show(MessageKind::Confirmation, CaptionDeleteWare, question,
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    if (chosen.size() > 1) {
        // All the bookmarks are taken before the first deletion, because row numbers shift: with
        // rows 2 and 5 chosen, deleting row 2 makes row 5 row 4. A bookmark keeps pointing at its
        // record.
        QVector<Bookmark> marks;
        for (int r : chosen)
            marks.append(w.bookmarkAt(r));
        for (Bookmark b : marks) {
            w.gotoBookmark(b);
            w.deleteRecord();
        }
        grdRaw->clearSelection();
    } else {
        w.deleteRecord();
    }
    updateWareActions();
}

void TInvMain::clearWares() {
    if (DialogService::show(MessageKind::Warning, CaptionClearWares, TxtClearWares,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    // Only the lines shown go.
    ClientDataSet& w = m_model.wares();
    // The dataset is empty as soon as no line passes the current section and view, so the loop
    // ends there and hidden lines survive.
    while (!w.isEmpty()) {
        w.first();
        w.deleteRecord();
    }
    updateWareActions();
}

// Stores the order and returns true only when it was stored. An exception was already reported by
// guarded, so a message follows only for a save that ran and either refused or left a text to
// read. An order can thus be stored, show a message and still count as saved.
bool TInvMain::SaveOrder(bool recalcPlan) {
    bool stored = false;
    const bool ran = guarded([&] {
        WaitCursor wait;
        stored = m_model.save(recalcPlan, false);
    });
    // A closed order's record goes whatever the answer, and the window with it; the user still reads a
    // refusal.
    if (ran && (!stored || !m_model.refusal().isEmpty()))
        DialogService::showException(
            m_model.refusal().isEmpty() ? InvOrderModel::TxtOrderRefused : m_model.refusal(), this);
    return ran && stored;
}

void TInvMain::closeSaved() {
    // The window deletes itself on closing, so the receiver and the id are copied out first. The
    // QPointer turns null if the receiver has been closed meanwhile, and then nothing is sent.
    const QPointer<QWidget> notify = m_notify;
    const qint64 id = m_model.orderId();
    close();
    if (notify)
        sendWindowMessage(notify.data(), WM_SAVED, id, 0);
}

void TInvMain::onOk() {
    // Moving the combo to the first entry runs wareViewChanged, so the section filter is off
    // before the order is checked and stored.
    cbMnList->setCurrentIndex(0);
    if (!CheckHeader() || !SaveOrder(false))
        return;
    closeSaved();
}

// The steps build on each other: settle unsaved edits, check the header, walk the lines without a
// plan price, store the order with its plan recalculated, and only then set the visa. Any step
// that fails or is declined leaves the window open.
void TInvMain::onVisa(bool fact) {
    // A visa saves the order and closes it: what was typed since the last save goes only when the user says
    // so; "Нет" visas the order as it is stored.
    putHeader();
    // Asked after putHeader, so that what was typed in the header counts as an edit too.
    if (m_model.holdsUnsavedEdits()) {
        const MessageButton answer = DialogService::show(
            MessageKind::Confirmation, CaptionSaveBeforeVisa, TxtSaveBeforeVisa,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, this);
        if (answer == MessageButton::Cancel || answer == MessageButton::None)
            return;
        // Reading the order again is what discards the edits. If that fails the visa is not set,
        // because the window would no longer match the stored order.
        if (answer == MessageButton::No && !guarded([&] { LoadOrder(m_notify, m_model.orderId(), false); }))
            return;
    }
    if (!CheckHeader())
        return;
    // Every line is walked, shown unfiltered; a line the user goes to correct stays so, and otherwise the
    // section and view chosen come back.
    const int section = cbMnList->currentIndex();
    const int view = cbFFF->currentIndex();
    cbMnList->setCurrentIndex(0);
    cbFFF->setCurrentIndex(0);
    for (int line = m_model.lineWithoutPlanPrice(); line > 0; line = m_model.lineWithoutPlanPrice(line)) {
        PageControl1->setCurrentWidget(tsWare);
        grdRaw->setCurrentRow(line - 1);
        grdRaw->setCurrentColumn(grdRaw->columnOfField(QStringLiteral("PricePlan")));
        grdRaw->setFocus();
        if (DialogService::show(MessageKind::Error, CaptionNoPlanPrice, TxtNoPlanPrice,
                                MessageButton::Yes | MessageButton::No, MessageButton::None,
                                this) == MessageButton::Yes)
            return;
    }
    cbMnList->setCurrentIndex(section);
    cbFFF->setCurrentIndex(view);
    // True has the plan recalculated during the save, which onOk does not ask for. The visa is set
    // on the stored order, so a failed save ends the matter here.
    if (!SaveOrder(true))
        return;
    bool set = false;
    // An exception has been shown by the guard, while a plain false from setVisa is reported
    // below.
    if (!guarded([&] { set = m_model.setVisa(fact); }))
        return;
    if (!set) {
        // The order is stored; only the visa was refused, so the window stays to try again.
        DialogService::showException(InvOrderModel::TxtVisaRefused, this);
        return;
    }
    closeSaved();
}

// Left unguarded on purpose of the call chain: the window is not visible, so errors have to travel
// up to whoever called ShowInvMain.
bool TInvMain::saveAutomatically() {
    putHeader();
    WaitCursor wait;
    return m_model.saveAndVisaAutomatically();
}

// Opens an order for editing or, with automatic set, saves and visas it unseen. The automatic run
// does not pass through closeSaved, so notify gets no WM_SAVED from it; its caller learns of a
// refusal by the exception.
void ShowInvMain(QWidget* notify, qint64 orderId, bool copy, bool automatic) {
    // Owns the window until loading has succeeded, so an exception in LoadOrder destroys it, even
    // when it is already on screen.
    auto w = std::make_unique<TInvMain>();
    if (!automatic) {
        w->show();
        LoadFormPlacement(w.get(), RegKeyPath() + QStringLiteral("\\TInvMain"));
    }
    w->LoadOrder(notify, orderId, copy);
    if (!automatic) {
        // From here on the window belongs to itself and is freed when it closes. In the automatic
        // run the pointer keeps it and destroys it at the end of the function.
        w.release();
        return;
    }
    // Never shown: saved, its plan visaed, gone; a refusal reaches the caller and sets no visa.
    if (!w->saveAutomatically())
        throw Error(w->model().refusal().isEmpty() ? InvOrderModel::TxtOrderRefused : w->model().refusal());
}

#include "moc_TInvMain.cpp"
