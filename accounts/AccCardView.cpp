/*
 * Builds the widgets that the account card windows share and moves data between those widgets, the
 * parameter record and the card models. The builders hand their widgets back through reference
 * pointers or as the result and connect no signals. Periods travel from the record into the date
 * pickers and back as whole days. The operations vector runs parallel to the grid, an index in it
 * being a grid row, and finding, selecting and drawing operations all rest on that. Column fitting
 * measures texts and fonts already in the grid, so it belongs after the cells are written.
 */
#include "accounts/AccCardView.h"

#include "accounts/model/ACardModel.h"
#include "accounts/model/AccCardModel.h"
#include "accounts/model/CardRequest.h"
#include "catalogs/admin/TfObjList.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "core/Openers.h"
#include "core/grid/ArcRowLook.h"
#include "core/grid/GridServices.h"
#include "core/grid/OperKindIcons.h"
#include "core/grid/TGridDate.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

namespace {

constexpr int AccCardListLimit = 40;
// Column widths of a fitted card: room beside a text, and the bounds of a column.
constexpr int CardColPadding = 12;
// Also the fixed width of column 0 in fitColumns.
constexpr int CardMinColWidth = 20;
// Caps the fit of a single column; the later widening for a text over several columns may go past
// it.
constexpr int CardMaxColWidth = 600;
constexpr int KindIconWidth = 24;
// The value name under which addListAndGrid reads the list's height and saveListHeight writes it;
// the two must agree.
const QString AccCardListHeight = QStringLiteral("fObjList1Height");

} // namespace

namespace acccard {

QToolBar* addToolBar(QWidget& w, QVBoxLayout& layout, QAction*& preview, QAction*& print, QAction*& prop,
                     QAction*& exportAction) {
    auto* bar = new QToolBar(&w);
    preview = bar->addAction(QStringLiteral("Просмотр"));
    print = bar->addAction(QStringLiteral("Печать"));
    prop = bar->addAction(QStringLiteral("Операция"));
    exportAction = bar->addAction(QStringLiteral("В Excel"));
    layout.addWidget(bar);
    return bar;
}

void addOwnerRow(QWidget& w, QVBoxLayout& layout, QLineEdit*& edObjName, QComboBox*& lcCur,
                 const QString& label, QToolButton** chooser) {
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(label, &w));
    edObjName = new QLineEdit(&w);
    edObjName->setObjectName(QStringLiteral("edObjName"));
    edObjName->setReadOnly(true);
    top->addWidget(edObjName, 1);
    if (chooser) {
        *chooser = new QToolButton(&w);
        (*chooser)->setObjectName(QStringLiteral("BitBtn1"));
        (*chooser)->setText(QStringLiteral("..."));
        top->addWidget(*chooser);
    }
    top->addWidget(new QLabel(QStringLiteral("Валюта:"), &w));
    lcCur = new QComboBox(&w);
    lcCur->setObjectName(QStringLiteral("lcCur"));
    lcCur->addItem(QStringLiteral("все"));
    top->addWidget(lcCur);
    layout.addLayout(top);
}

// `chosen` is both input and output: its kind and ID are overwritten before the chooser opens, so
// what the caller had there is lost even when the user cancels.
bool chooseAccount(QWidget* owner, const Value& current, TSelectedObj& chosen) {
    chosen.ObjType = objkind::Account;
    chosen.ID = current;
    return SelectUnivObjectEx(owner, Value(func::AccountCard), chosen, Value(), AccountKindSet);
}

// Starts from a freshly initialised record, so nothing but the two dates and the account is
// carried into it.
TParamBlnc chosenAccount(const TSelectedObj& chosen, const QDateEdit& from, const QDateEdit& to) {
    TParamBlnc p;
    InitParamBlnc(p);
    p = pickerDays(p, from, to);
    p.id_Acc = chosen.ID;
    return p;
}

QDateEdit* newDatePicker(QWidget& w, const QString& name) {
    auto* picker = new ravel::DateEdit(&w);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    return picker;
}

QToolButton* newRefreshButton(QWidget& w) {
    auto* button = new QToolButton(&w);
    button->setObjectName(QStringLiteral("BitBtn2"));
    button->setText(QStringLiteral("↻"));
    return button;
}

StringGrid* addGrid(QWidget& w, QVBoxLayout& layout) {
    auto* grid = new StringGrid(&w);
    grid->setObjectName(QStringLiteral("sgCard"));
    grid->setEditable(false);
    grid->setColCount(1);
    layout.addWidget(grid, 1);
    return grid;
}

void addBottomRow(QWidget& w, QVBoxLayout& layout, QLineEdit*& Edit1, QPushButton*& btnClose) {
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Сумма:"), &w));
    Edit1 = new QLineEdit(&w);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    bottom->addWidget(Edit1);
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), &w);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout.addLayout(bottom);
}

QDate dateOf(const Value& v) {
    return v.isNull() ? QDate() : v.toDateTime().date();
}

// The dates pass through the pickers and are read back, so a Null date in the record comes out as
// the day its picker already shows. A DateTo of 7 March 10:00 sets the picker to 7 March and
// returns as 7 March 23:59:59.999. Signals are not blocked, so slots on the pickers' date changes
// run here.
TParamBlnc wholeDays(const TParamBlnc& params, QDateEdit& from, QDateEdit& to) {
    if (!params.DateFrom.isNull())
        from.setDate(dateOf(params.DateFrom));
    if (!params.DateTo.isNull())
        to.setDate(dateOf(params.DateTo));
    return pickerDays(params, from, to);
}

TParamBlnc pickerDays(const TParamBlnc& params, const QDateEdit& from, const QDateEdit& to) {
    TParamBlnc p = params;
    const QDate last = to.date();
    p.DateFrom = Value(DateTime::fromQDate(from.date()));
    // The end is the last millisecond of the day, so that moments during the last day still lie
    // inside the period.
    p.DateTo = Value(DateTime::fromDate(last.year(), last.month(), last.day(), 23, 59, 59, 999));
    return p;
}

// Keeps the style code as the cell's object and applies the look on top: a header is centred and
// bold, a text bold on grey, a strong cell only bold. Attributes are only added: writing
// StyleValue over a former header leaves its bold and alignment. Rows grow on demand (row 10 in a
// grid of 8 rows makes it 11), columns do not, so the column count must be set beforehand.
void setCell(StringGrid& grid, int col, int row, int style, const QString& text) {
    if (row >= grid.rowCount())
        grid.setRowCount(row + 1);
    grid.setCell(col, row, text);
    grid.setObject(col, row, style);
    if (style == StyleHeader)
        grid.setCellAlignment(col, row, Qt::AlignCenter);
    if (style != StyleValue)
        grid.setCellBold(col, row, true);
    if (style == StyleText)
        grid.setCellColor(col, row, QColor(0xD7, 0xD7, 0xD7));
}

void fillCurrencies(QComboBox& box, ClientDataSet& cur) {
    // Clearing and refilling would otherwise fire the box's change signals once the old choice
    // goes and again for the first new item. As no signal tells of the new choice, the caller must
    // read it itself.
    const QSignalBlocker block(&box);
    box.clear();
    // This item carries no data, which tells it from a real currency.
    box.addItem(QStringLiteral("все"));
    for (cur.first(); !cur.eof(); cur.next())
        box.addItem(cur.fieldByName(QStringLiteral("Name"))->asString(),
                    cur.fieldByName(QStringLiteral("Id_Currency"))->value().toVariant());
}

// Adds the items in the model's order without a gap, because selectDoc uses an index from the
// model as an index in the box.
void fillDocs(QComboBox& box, const ACardModel& model) {
    const QSignalBlocker block(&box);
    box.clear();
    for (const ACardDocItem& i : model.docItems())
        box.addItem(i.text, i.value.toVariant());
}

Value docValue(const QComboBox& box) {
    return box.currentIndex() < 0 ? Value() : Value::fromVariant(box.currentData());
}

void selectDoc(QComboBox& box, const ACardModel& model, const Value& value) {
    if (value.isNull()) {
        box.setCurrentIndex(-1);
        return;
    }
    // An index below zero means the model lacks the value; the present choice then stays.
    if (const int i = model.docIndexOf(value); i >= 0)
        box.setCurrentIndex(i);
}

// Does nothing when the model reports no change of business, so the boxes keep their contents and
// choices.
void setBusiness(ACardModel& model, QComboBox& currencies, QComboBox& docs, const Value& business) {
    // Read before the model changes and the box is refilled, since fillDocs discards the old items
    // with their values.
    const Value doc = docValue(docs);
    if (!model.setBusiness(business))
        return;
    fillCurrencies(currencies, model.currencies());
    fillDocs(docs, model);
    // Filling an empty box makes its first item current. Clearing that first means that a value
    // missing from the new list ends as no choice instead of an arbitrary first item. Signals are
    // active again here, so handlers of the box may run.
    docs.setCurrentIndex(-1);
    selectDoc(docs, model, doc);
}

void addColumns(TGridDate& cols, const QVector<AccCardColumn>& columns) {
    for (const AccCardColumn& c : columns)
        cols.AddColumn(-1, c.caption, c.field, true);
}

void setBusiness(AccCardModel& model, TGridDate& cols, QComboBox& currencies, const Value& business) {
    if (!model.setBusiness(business))
        return;
    // Without this the columns of the former business would stay beside the new ones.
    cols.Clear();
    addColumns(cols, model.columns());
    fillCurrencies(currencies, model.currencies());
}

void saveLayout(const AccCardModel& model, TGridDate& cols) {
    if (model.mayStoreLayout())
        cols.SaveLayout(model.layoutKey(RegKeyPath()));
}

// Answers null for a row outside the vector and for a row whose id is -1, the default of a row
// without an operation. The pointer leads into the vector and is good only until the vector
// changes.
const TAccCardOperDate* operationOf(const QVector<TAccCardOperDate>& opers, int row) {
    if (row < 0 || row >= opers.size() || opers[row].id_Oper == -1)
        return nullptr;
    return &opers[row];
}

void selectOperation(StringGrid& grid, const QVector<TAccCardOperDate>& opers, int firstRow, qint64 id) {
    // An id of -1 must not be searched for: it would match the first row that has no operation.
    // The search starts at `firstRow` and stops at the first match, so of several rows of one
    // operation the top one becomes current.
    for (int r = firstRow; id != -1 && r < opers.size(); ++r) {
        if (opers[r].id_Oper == id) {
            grid.setCurrentCell(1, r);
            return;
        }
    }
}

void openOperation(QWidget* parent, const TAccCardOperDate& op, bool empties) {
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(op.id_Oper);
    p.is_Mirr = op.is_Mirr;
    p.ReadOnly = true;
    switch (op.OperVid) {
    case 0:
        if (empties)
            ShowOperEmpty(parent, p);
        break;
    case 1:
        ShowOperWare(parent, p);
        break;
    case 2:
        ShowOperFin(parent, p);
        break;
    case 4:
        ShowOperOffset(parent, p);
        break;
    case 101:
        ShowOperWare_FFF(parent, p);
        break;
    case 102:
        ShowOperFin_FFF(parent, p);
        break;
    case -1:
        ShowOperCrnCh(parent, p);
        break;
    // An operation of a kind not listed above opens nothing, without a message.
    default:
        break;
    }
}

TfBsnSelector* addBusinessRow(QWidget& w, QVBoxLayout& layout) {
    auto* selector = new TfBsnSelector(&w);
    selector->setObjectName(QStringLiteral("fBsnSelector1"));
    layout.addWidget(selector);
    return selector;
}

// The builder of the list and grid pair; `heightKey` must be the key that the window later passes
// to saveListHeight, or the stored height is not found again.
QSplitter* addListAndGrid(QWidget& w, QVBoxLayout& layout, TfObjList*& list, StringGrid*& grid,
                          const QString& heightKey) {
    auto* splitter = new QSplitter(Qt::Vertical, &w);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // Keeps a drag of the handle from shrinking the list or the grid to nothing.
    splitter->setChildrenCollapsible(false);
    list = new TfObjList(&w);
    splitter->addWidget(list);
    grid = new StringGrid(&w);
    grid->setObjectName(QStringLiteral("sgCard"));
    grid->setEditable(false);
    grid->setColCount(1);
    splitter->addWidget(grid);
    // Index 1 is the grid: it takes the extra height when the window grows.
    splitter->setStretchFactor(1, 1);
    Value height;
    ReadRegVariant(height, heightKey, AccCardListHeight);
    // Without a stored positive number the splitter keeps its own division. The sizes given are
    // relative weights where they don't add up to the real height, as QSplitter then shares out
    // the difference.
    if (height.isNumeric() && height.toInt() > 0)
        splitter->setSizes({static_cast<int>(height.toInt()), qMax(100, w.height())});
    layout.addWidget(splitter, 1);
    return splitter;
}

void saveListHeight(const TfObjList& list, const QString& heightKey) {
    WriteRegVariant(Value(list.height()), heightKey, AccCardListHeight);
}

void initAccountList(TfObjList& list, const Value& business) {
    // The mask has one bit per object kind: bits 2 and 10 give 4 + 1024 = 1028. accountListOf asks
    // for the same two numbers, so a kind added here must be read there too.
    list.Init(static_cast<quint16>((1u << 2) | (1u << 10)), business, AccCardListLimit, true);
}

// Turns a value that is not a number into -1 and treats all numbers up to 0 as no business: Null
// and 0 are the same, 5 and 5 are the same, 5 and -1 differ.
bool sameBusiness(const Value& a, const Value& b) {
    const qint64 x = a.isNumeric() ? a.toInt() : -1;
    const qint64 y = b.isNumeric() ? b.toInt() : -1;
    return (x <= 0 && y <= 0) || x == y;
}

QString listedNames(const TfObjList& list) {
    return list.model().names().join(QStringLiteral(", "));
}

CardAccountList accountListOf(const TfObjList& list, const TfBsnSelector& business) {
    CardAccountList out;
    list.GetIDList(2, out.accList);
    list.GetIDList(10, out.groupList);
    out.business = business.GetID_Bsn();
    return out;
}

bool checkAccountListed(TfObjList& list, QWidget* parent) {
    if (list.Count() > 0)
        return true;
    list.focusList();
    DialogService::show(MessageKind::Confirmation, QStringLiteral("Выберите счет"),
                        QStringLiteral("Не выбран ни один счет"), MessageButton::Ok, MessageButton::None,
                        parent);
    return false;
}

namespace {

// Measures line by line, because the advance of the whole string would add the lines up: lines of
// 30 and 80 pixels need 80, not 110.
int textWidth(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

} // namespace

// Works in three passes: measure the texts, set each shown column from its own cells, then widen
// for texts that span columns. The last pass needs the widths set by the second. With the default
// bounds 0 and -1 the exact range is empty.
void fitColumns(StringGrid& grid, int maxRows, int exactFrom, int exactTo) {
    QFont boldFont = grid.view()->font();
    boldFont.setBold(true);
    const QFontMetrics plain = grid.view()->fontMetrics();
    const QFontMetrics bold(boldFont);
    const QAbstractItemModel* model = grid.view()->model();
    // Bounds the work on a long card: with 2 header rows, maxRows 100 and 5000 rows, 102 rows are
    // measured.
    const int rows = qMin(grid.rowCount(), grid.fixedRows() + maxRows);
    QVector<int> need(grid.colCount(), CardMinColWidth);
    struct Spread {
        QRect block;
        int width;
    };
    QVector<Spread> spreads;
    QHash<QString, int> plainWidths;
    // Kept apart from the plain widths because the same text is wider in bold.
    QHash<QString, int> boldWidths;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < grid.colCount(); ++c) {
            const QString text = grid.cell(c, r);
            if (text.isEmpty())
                continue;
            const QRect block = grid.cellBlock(c, r);
            // A cell without a font of its own yields a default font, which counts as plain.
            const bool isBold = model->data(model->index(r, c), Qt::FontRole).value<QFont>().bold();
            // A card repeats its texts (dates, currencies, comments) down a column: each is measured once.
            QHash<QString, int>& known = isBold ? boldWidths : plainWidths;
            auto it = known.constFind(text);
            if (it == known.cend())
                it = known.insert(text, textWidth(isBold ? bold : plain, text) + CardColPadding);
            const int w = it.value();
            // The block is counted in cells, so width 1 is an ordinary column. A wider block is
            // measured once, at its leftmost column. In a grid of 12 columns a block over 3 to 4
            // is kept for the last pass, while one from 0 or 1 to 11 is left out.
            if (block.width() <= 1)
                need[c] = qMax(need[c], w);
            else if (block.left() == c && !(block.left() <= 1 && block.right() == grid.colCount() - 1))
                spreads.append({block, w}); // a text line across the grid is no column's measure
        }
    }
    // The kind pictures of showKindIcons are no text and so were not measured.
    if (need.size() > 1)
        need[1] = qMax(need[1], KindIconWidth);
    const auto hidden = [&grid](int c) { return grid.isColHidden(c) || grid.colWidth(c) <= 1; };
    // Column 0 holds only the groups' buttons.
    if (grid.colCount() > 0)
        grid.setColWidth(0, CardMinColWidth);
    for (int c = 1; c < grid.colCount(); ++c) {
        if (hidden(c))
            continue;
        const bool exact = c >= exactFrom && c <= exactTo;
        // With a need of 90, a column now 150 wide stays at 150 outside the exact range and
        // shrinks to 90 inside it; a need of 700 gives 600 in both.
        grid.setColWidth(c, qMin(CardMaxColWidth, exact ? need[c] : qMax(grid.colWidth(c), need[c])));
    }
    // Hidden columns add no room. A text needing 180 over shown columns of 80 and 50 lacks 50, so
    // the last becomes 100. Later spreads see the columns already widened, and a block with no
    // shown column changes nothing.
    for (const Spread& s : spreads) {
        int have = 0;
        int last = -1;
        for (int c = s.block.left(); c <= s.block.right(); ++c) {
            if (hidden(c))
                continue;
            have += grid.colWidth(c);
            last = c;
        }
        if (last > 0 && have < s.width)
            grid.setColWidth(last, grid.colWidth(last) + s.width - have);
    }
}

// The callback holds the vector by reference, so refilling it in place changes the pictures
// without another call, but it must live as long as the grid may draw.
void showKindIcons(StringGrid& grid, const QVector<TAccCardOperDate>& opers) {
    // "Тип" of an operation row shows its kind's picture, printed too.
    grid.setColumnPictures(1, [&opers](int, int row) {
        const TAccCardOperDate* op = operationOf(opers, row);
        return op ? OperIconPixmap(ArcRowLook::iconOfKind(op->OperVid)) : QPixmap();
    });
}

void updateSum(StringGrid& grid, QLineEdit& sum) {
    const QString text = DisplayFormat::formatFloat(AdvGridColumnSum(&grid), DisplayFormat::MoneyShape);
    // Setting equal text again would drop a selection the user made in the field.
    if (sum.text() != text)
        sum.setText(text);
}

// Writes into the grid's own settings, which stay until the next call. Preview and print each call
// it first, so the header shows the time of that output.
void printSetup(StringGrid& grid, const QString& title) {
    StringGridPrintSettings& s = grid.printSettings();
    s.orientation = QPageLayout::Landscape;
    s.pageHeader = QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    s.title = title;
}

void preview(StringGrid& grid, QWidget* parent, const QString& title) {
    printSetup(grid, title);
    // Owned here and deleted on return, instead of lingering as a child of `parent`.
    std::unique_ptr<QPrintPreviewDialog> dlg(grid.createPrintPreview(parent));
    dlg->setWindowTitle(QStringLiteral("Предварительный просмотр"));
    runModal(*dlg);
}

void print(StringGrid& grid, QWidget* parent, const QString& title) {
    printSetup(grid, title);
    // Made before the dialog, which writes the user's choices into it; the grid then prints with
    // them. Cancelling prints nothing.
    QPrinter printer;
    QPrintDialog dlg(&printer, parent);
    if (runModal(dlg) == QDialog::Accepted)
        grid.print(&printer);
}

} // namespace acccard
