/*
 * Puts reservation lines into a read-only grid and turns the current row into calls on the ware
 * editor and the document windows, with an Excel export beside them. Rows come from the
 * RepRezModel the frame owns, and its dataset signals drive updateActions, which enables what the
 * current state allows. The row actions take the reservation id when they fire, fill in what the
 * target needs and call it through run, which deals with exceptions. Saved and deleted messages
 * arrive in windowMessage and reload through the same action the user has.
 */
#include "archive/reports/TfRepRez.h"

#include "archive/reports/RepRezTexts.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "core/export/ExcelExport.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TOperParamz.h"
#include "core/qdMyFunc.h"
#include "core/settings/GridLayout.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"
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

// The opener of each documents item in the order of DocCaptions; none while the document's window is not in
// the program, and its item stays disabled.
Opener<Openers::DocOpener> Openers::*const RepRezDocOpeners[] = {&Openers::OpenDocWHOrd,
                                                                 &Openers::ShowPayInForOper,
                                                                 &Openers::OpenDocDAcc,
                                                                 &Openers::OpenDocAF,
                                                                 &Openers::OpenDocInv,
                                                                 &Openers::OpenDocWBill,
                                                                 nullptr,
                                                                 nullptr};
// The last item lists the documents of the reservation.
constexpr int RepRezDocListItem = 7;
// The constructor indexes this table with positions in DocCaptions, so both need the same length
// and order. The separator at 6 and the list item at 7 have no opener here.
static_assert(std::size(RepRezDocOpeners) == 8);

const QString Money = QStringLiteral("### ### ##0.00");

} // namespace

TfRepRez::TfRepRez(const QString& shippedTitle, QWidget* parent)
    : WindowMessageTarget<QWidget>(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fRepRez"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    layout->addWidget(toolBar);
    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setAutoSort(true);
    RxDBGrid1->setKeyField(QStringLiteral("id_Oper"));
    RxDBGrid1->setDataSet(&m_model.cdsGoodsRez);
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
        {done, column("DateCreate", RepRezTexts::ColDate, DisplayFormat::DateShape),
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
        const int dept = m_model.cdsGoodsRez.fieldIndex(QStringLiteral("HasDept"));
        // A missing HasDept field gives a negative index and the row keeps its plain style. This
        // is the same flag that the calculated Done column negates.
        if (dept >= 0 && !m_model.cdsGoodsRez.valueAt(row, dept).toBool()) {
            style.foreground = palette().color(QPalette::Disabled, QPalette::WindowText);
            style.strikeOut = true;
        }
    });
    layout->addWidget(RxDBGrid1);
    // The form is known now; a window later placed in the MDI area keeps the same key.
    if (QWidget* form = OwnerForm(parent)) {
        const QString formClass = QString::fromLatin1(form->metaObject()->className());
        // For a TRepRez form the key ends in \TRepRez\grdList1. It stays empty when no form is
        // found, and the destructor then saves nothing. The layout is loaded after setColumns so
        // that it applies to the columns defined above.
        m_layoutKey = RegKeyPath() + QLatin1Char('\\') + formClass + QStringLiteral("\\grdList1");
        LoadEhGridLayout(RxDBGrid1, m_layoutKey);
    }

    // Makes the slots of the four actions that open the ware editor and differ only in these
    // flags. Send is the one with IsRez false, so the same reservation id opens with all three
    // flags off. The flags are captured by value, since the slots outlive this constructor.
    const auto editor = [this](bool isRez, bool isCopy, bool del) {
        return [this, isRez, isCopy, del] {
            openCurrent([isRez, isCopy, del](TOperParamz& p) {
                p.IsRez = isRez;
                p.IsCopy = isCopy;
                p.DelMode = del;
            });
        };
    };
    connectGuarded(addAction(&Actions::aProperty, "aProperty", RepRezTexts::CapProperty), &QAction::triggered,
                   this, editor(true, false, false));
    connectGuarded(addAction(&Actions::aCopy, "aCopy", RepRezTexts::CapCopy), &QAction::triggered, this,
                   editor(true, true, false));
    connectGuarded(addAction(&Actions::aSend, "aSend", RepRezTexts::CapSend), &QAction::triggered, this,
                   editor(false, false, false));
    connectGuarded(addAction(&Actions::aDelete, "aDelete", RepRezTexts::CapDelete), &QAction::triggered, this,
                   editor(true, false, true));
    // onRefresh is looked at on each trigger, so a window may set it after the frame is built.
    connectGuarded(addAction(&Actions::aRefreshe, "aRefreshe", RepRezTexts::CapRefresh), &QAction::triggered,
                   this, [this] { run([this] { onRefresh ? onRefresh() : m_model.refresh(); }); });
    QAction* exit = addAction(&Actions::aExit, "aExit", RepRezTexts::CapExit);
    connectGuarded(exit, &QAction::triggered, this, [this] { window()->close(); });
    QAction* excel = addAction(&Actions::aGreedToExcel, "aGreedToExcel", RepRezTexts::CapExcel);
    connectGuarded(excel, &QAction::triggered, this, [this, excel] {
        run([this, excel] {
            // The frame is disabled for the length of the export. The action has an enabled state
            // of its own, so it is switched separately, and the guard restores it even when the
            // export throws.
            DisabledWidgets off({this});
            excel->setEnabled(false);
            const auto again = qScopeGuard([excel] { excel->setEnabled(true); });
            ExportEhGridToExcel(*RxDBGrid1, RepRezTexts::ExcelTitle);
        });
    });
    const Actions& a = m_actions;
    // Send is left out of the toolbar and is offered in the grid's context menu below.
    for (QAction* shown : {a.aProperty, a.aCopy, a.aDelete, a.aRefreshe, a.aExit, a.aGreedToExcel})
        toolBar->addAction(shown);
    auto* docs = new QMenu(RepRezTexts::CapDocs, this);
    docs->setObjectName(QStringLiteral("miDocs"));
    for (int i = 0; i < RepRezTexts::DocCaptions.size(); ++i) {
        const QString& caption = RepRezTexts::DocCaptions[i];
        QAction* item = caption.isEmpty() ? docs->addSeparator() : docs->addAction(caption);
        // Items start disabled; updateActions later handles those kept in m_documents and
        // m_docList, so the separator stays as it is.
        item->setEnabled(false);
        if (const auto opener = RepRezDocOpeners[i]) {
            // Keeps the pointer to the member rather than the opener itself, so an opener set
            // after this point is still found.
            m_documents.append({item, opener});
            connectGuarded(item, &QAction::triggered, this, [this, opener] { openDocument(opener); });
        }
        if (i == RepRezDocListItem) {
            m_docList = item;
            connectGuarded(item, &QAction::triggered, this, [this] {
                const qint64 id = m_model.currentOper();
                // The lambda below may capture this by reference because run calls its body before
                // returning.
                const auto& open = Openers::get().OpenDocList;
                if (id > 0 && open)
                    run([&open, id] { open(Value(id), Value()); });
            });
        }
    }
    // The menu is made of the grid's own actions in the order they are added, which puts Delete
    // after the documents submenu.
    RxDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction* item : {a.aProperty, a.aCopy, a.aSend})
        RxDBGrid1->addAction(item);
    RxDBGrid1->addAction(docs->menuAction());
    RxDBGrid1->addAction(m_actions.aDelete);
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        if (m_actions.aProperty->isEnabled())
            m_actions.aProperty->trigger();
    });
    connectGuarded(&m_model.cdsGoodsRez, &ClientDataSet::currentChanged, this, &TfRepRez::updateActions);
    connectGuarded(&m_model.cdsGoodsRez, &ClientDataSet::dataReset, this, &TfRepRez::updateActions);
    // Nothing is loaded yet, so this switches off the row actions until the first load.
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

// Fills the Actions slot given by the pointer to member. The frame owns the action, but it appears
// nowhere until the constructor adds it to the toolbar or the grid.
QAction* TfRepRez::addAction(QAction* Actions::*member, const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    m_actions.*member = a;
    return a;
}

// Calls the body at once. SilentAbort ends it without a message, other standard exceptions are
// reported with this frame, and anything else passes on to the caller. SilentAbort has to be
// caught first, so that the general handler cannot report it.
void TfRepRez::run(const std::function<void()>& body) {
    try {
        body();
    } catch (const SilentAbort&) {
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException(this);
    }
}

void TfRepRez::LoadReserves(const TParamz201& filter) {
    // A failed load throws past updateActions to the caller, which is what lets ShowRepRez drop
    // its window.
    m_model.LoadReserves(filter);
    updateActions();
}

void TfRepRez::updateActions() {
    const bool rows = m_model.cdsGoodsRez.active() && !m_model.cdsGoodsRez.isEmpty();
    for (QAction* a : {m_actions.aProperty, m_actions.aDelete, m_actions.aSend, m_actions.aCopy})
        a->setEnabled(rows);
    for (const auto& [item, opener] : m_documents)
        item->setEnabled(rows && (Openers::get().*opener).isSet());
    if (m_docList)
        m_docList->setEnabled(rows && Openers::get().OpenDocList.isSet());
}

void TfRepRez::openDocument(Opener<Openers::DocOpener> Openers::*opener) {
    const qint64 id = m_model.currentOper();
    const auto& open = Openers::get().*opener;
    // currentOper gives -1 without a row, and that must not become a document's id.
    if (id <= 0 || !open)
        return;
    TDocPrintParams doc;
    InitDocParams(doc);
    doc.id_Oper = static_cast<int>(id);
    run([this, &open, &doc] { open(this, doc, nullptr, nullptr); });
}

void TfRepRez::openCurrent(const std::function<void(TOperParamz&)>& mode) {
    const qint64 id = m_model.currentOper();
    if (id <= 0)
        return;
    TOperParamz p;
    // Defaults come first and the mode last, so that its flags stand. Delete on reservation 57
    // gives id_Oper 57 with IsRez and DelMode true and IsCopy false.
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(id);
    mode(p);
    run([this, &p] { ShowOperWare(this, p); });
}

void TfRepRez::windowMessage(WindowMessage& message) {
    // Triggers the action instead of calling the model's refresh, so that a window's onRefresh is
    // honoured.
    if (message.message() == WM_SAVED || message.message() == WM_DELETED)
        m_actions.aRefreshe->trigger();
}

#include "moc_TfRepRez.cpp"
