/*
 * Lists reservations with what has been shipped and what is left, and opens the operation editor
 * on the current one. The data set belongs to the model; its signals drive updateActions, so the
 * commands follow the rows however they were loaded. The commands differ in the flags they put
 * into the editor's parameters, and openCurrent does the rest. Messages about a saved or deleted
 * operation come back through windowMessage and trigger the same refresh as the user's command.
 */
#include "archive/TfRepRez.h"

#include "archive/RepRezTexts.h"
#include "core/ExcelExport.h"
#include "core/GridLayout.h"
#include "core/model/RegKeyPath.h"
#include "core/TDM.h"
#include "core/model/TOperParamz.h"
#include "core/qdMyFunc.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QMenu>
#include <QPalette>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// These numbers have to agree with the ones the messages are sent with. A mismatch raises no
// error; the list would just stop refreshing itself.
constexpr int MsgSaved = WM_USER + 13;
constexpr int MsgDeleted = WM_USER + 17;
const QString Money = QStringLiteral("### ### ##0.00");

} // namespace

// The title of the shipped amount column comes from the caller, while the other columns have fixed
// titles. The layout is loaded after the columns are set, since it applies to existing columns.
TfRepRez::TfRepRez(const QString& shippedTitle, QWidget* parent)
    : WindowMessageTarget<QWidget>(parent), model(*DM) {
    setObjectName(QStringLiteral("fRepRez"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar(this);
    layout->addWidget(toolBar);
    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setAutoSort(true);
    RxDBGrid1->setKeyField(QStringLiteral("id_Oper"));
    RxDBGrid1->setDataSet(&model.cdsGoodsRez);
    const auto column = [](const char* field, const QString& title, const QString& format = QString()) {
        DataGridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = title;
        c.displayFormat = format;
        return c;
    };
    // Marked when nothing is left to ship.
    DataGridColumn done = column("Done", RepRezTexts::ColDone);
    done.verticalTitle = true;
    RxDBGrid1->setColumns(
        {done, column("DateCreate", RepRezTexts::ColDate, QStringLiteral("yyyy-MM-dd")),
         column("OperNum", RepRezTexts::ColNum), column("WareName", RepRezTexts::ColWare),
         column("AmountOper", RepRezTexts::ColAmount, Money), column("MeasureName", RepRezTexts::ColMeasure),
         column("Sended", shippedTitle, Money), column("WareDept", RepRezTexts::ColLeft, Money),
         column("ReprName", RepRezTexts::ColRecipient),
         column("ContrAgentName", RepRezTexts::ColCounterparty), column("SrcName", RepRezTexts::ColWarehouse),
         column("CRN_OLD_OperSum", RepRezTexts::ColSum, Money),
         column("SummSys", RepRezTexts::ColOffset, Money),
         column("CurrencySysName", RepRezTexts::ColOffsetCrn)});
    // A fully shipped reservation is done: grey and struck out.
    RxDBGrid1->setRowStyleFunction([this](int row, DataGridRowStyle& style) {
        // A data set without the HasDept field gives index -1, and its rows keep their normal
        // look. With the field present, false makes the row grey and struck out, and true leaves
        // it as it is.
        const int dept = model.cdsGoodsRez.fieldIndex(QStringLiteral("HasDept"));
        if (dept >= 0 && !model.cdsGoodsRez.valueAt(row, dept).toBool()) {
            style.foreground = palette().color(QPalette::Disabled, QPalette::WindowText);
            style.strikeOut = true;
        }
    });
    layout->addWidget(RxDBGrid1);
    // The form is known now; a window later placed in the MDI area keeps the same key.
    if (QWidget* form = OwnerForm(parent)) {
        // The path is built once and kept in m_layoutKey, so the destructor saves where this
        // constructor loaded. Without a form the key stays empty and nothing is loaded or saved.
        const QString formClass = QString::fromLatin1(form->metaObject()->className());
        m_layoutKey = RegKeyPath() + QLatin1Char('\\') + formClass + QStringLiteral("\\grdList1");
        LoadEhGridLayout(RxDBGrid1, m_layoutKey);
    }

    // Makes a click handler for one editor mode. The flags are captured by value at both levels,
    // because the handlers run long after the constructor has returned.
    const auto editor = [this](bool isRez, bool isCopy, bool del) {
        return [this, isRez, isCopy, del] {
            openCurrent([isRez, isCopy, del](TOperParamz& p) {
                p.IsRez = isRez;
                p.IsCopy = isCopy;
                p.DelMode = del;
            });
        };
    };
    connect(addAction("aProperty", RepRezTexts::CapProperty), &QAction::triggered, this,
            editor(true, false, false));
    connect(addAction("aCopy", RepRezTexts::CapCopy), &QAction::triggered, this, editor(true, true, false));
    // Opens the same operation as aProperty but with IsRez false, so the editor does not treat it
    // as a reservation.
    connect(addAction("aSend", RepRezTexts::CapSend), &QAction::triggered, this, editor(false, false, false));
    connect(addAction("aDelete", RepRezTexts::CapDelete), &QAction::triggered, this,
            editor(true, false, true));
    // A callback set in onRefresh replaces the model's own refresh; the two are not run one after
    // the other.
    connect(addAction("aRefreshe", RepRezTexts::CapRefresh), &QAction::triggered, this,
            [this] { run([this] { onRefresh ? onRefresh() : model.refresh(); }); });
    QAction* exit = addAction("aExit", RepRezTexts::CapExit);
    connect(exit, &QAction::triggered, this, [this] { window()->close(); });
    QAction* excel = addAction("aGreedToExcel", RepRezTexts::CapExcel);
    connect(excel, &QAction::triggered, this, [this, excel] {
        run([this, excel] {
            DisabledWidgets off({this});
            excel->setEnabled(false);
            // The guard enables the action again when the export throws too. It does so during
            // unwinding, so the button is already usable when run() shows the message.
            const auto again = qScopeGuard([excel] { excel->setEnabled(true); });
            ExportEhGridToExcel(*RxDBGrid1, RepRezTexts::ExcelTitle);
        });
    });
    for (const char* shown : {"aProperty", "aCopy", "aDelete", "aRefreshe", "aExit", "aGreedToExcel"})
        toolBar->addAction(action(QString::fromLatin1(shown)));
    // The documents come with their own windows; until then their items stay disabled.
    auto* docs = new QMenu(RepRezTexts::CapDocs, this);
    docs->setObjectName(QStringLiteral("miDocs"));
    for (const QString& caption : RepRezTexts::DocCaptions) {
        QAction* item = caption.isEmpty() ? docs->addSeparator() : docs->addAction(caption);
        item->setEnabled(false);
    }
    // With this policy Qt builds the context menu from the grid's own actions in the order they
    // were added, so the calls below fix the menu's order. aSend is offered here and not on the
    // toolbar.
    RxDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char* item : {"aProperty", "aCopy", "aSend"})
        RxDBGrid1->addAction(action(QString::fromLatin1(item)));
    RxDBGrid1->addAction(docs->menuAction());
    RxDBGrid1->addAction(action(QStringLiteral("aDelete")));
    connect(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        // Activating a row goes through the action, so a double click obeys the same enabled state
        // as the menu.
        if (action(QStringLiteral("aProperty"))->isEnabled())
            action(QStringLiteral("aProperty"))->trigger();
    });
    connect(&model.cdsGoodsRez, &ClientDataSet::currentChanged, this, &TfRepRez::updateActions);
    connect(&model.cdsGoodsRez, &ClientDataSet::dataReset, this, &TfRepRez::updateActions);
    // Sets the first state directly, as no signal has come from the data set yet.
    updateActions();
}

TfRepRez::~TfRepRez() {
    if (m_layoutKey.isEmpty())
        return;
    try {
        SaveEhGridLayout(RxDBGrid1, m_layoutKey);
    } catch (...) {
        // A store that cannot be written loses the layout, never the window's closing.
    }
}

// Creates an action and registers it for action(). It hides QWidget::addAction for this class; the
// toolbar and the grid use their own.
QAction* TfRepRez::addAction(const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    m_actions.insert(QString::fromLatin1(name), a);
    return a;
}

// Keeps exceptions of a command from passing through Qt's event loop. SilentAbort ends the command
// without a message, while other standard exceptions are shown to the user. Types not derived from
// std::exception pass through.
void TfRepRez::run(const std::function<void()>& body) {
    try {
        body();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        DialogService::showException(QString::fromUtf8(e.what()), this);
    }
}

// Not wrapped in run(), so an exception while loading reaches the caller, and updateActions is
// then skipped.
void TfRepRez::LoadReserves(const TParamz201& filter) {
    model.LoadReserves(filter);
    updateActions();
}

void TfRepRez::updateActions() {
    const bool rows = model.cdsGoodsRez.active() && !model.cdsGoodsRez.isEmpty();
    for (const char* name : {"aProperty", "aDelete", "aSend", "aCopy"})
        action(QString::fromLatin1(name))->setEnabled(rows);
}

// Opens the editor on the current operation; an id of 0 or less counts as no operation. The mode
// is applied after InitOperParamz, which would otherwise reset its flags. The parameters may be
// captured by reference because run() calls the body before it returns.
void TfRepRez::openCurrent(const std::function<void(TOperParamz&)>& mode) {
    const qint64 id = model.currentOper();
    if (id <= 0)
        return;
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(id);
    mode(p);
    run([this, &p] { ShowOperWare(this, p); });
}

void TfRepRez::windowMessage(WindowMessage& message) {
    // Triggering the action instead of calling the model keeps onRefresh and the error handling of
    // run() in effect.
    if (message.message() == MsgSaved || message.message() == MsgDeleted)
        action(QStringLiteral("aRefreshe"))->trigger();
}
