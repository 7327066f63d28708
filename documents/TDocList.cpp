/*
 * Shows the documents of a period or of one operation in a filterable grid, and opens, prints or
 * deletes them. ShowDocList checks the right, finds or makes the single window and calls
 * SetParams, which sets the model and the choosers and then loads once. Choosing a kind or a
 * business loads again, while the text filter works on the rows already loaded. The window shares
 * the model's rows dataset with the grid, and its signals drive the actions and the count. The
 * period and business are kept between runs.
 */
#include "documents/TDocList.h"

#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "documents/DocListKept.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Error.h"
#include "platform/data/RewordedError.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QString docListKey() {
    return RegKeyPath() + QStringLiteral("\\DocList");
}

// The opener of each "Type"; a kind whose window is not in the program has none, and its rows open nothing.
Opener<Openers::DocOpener> Openers::*docListOpener(int type) {
    // The result is a pointer to a member of Openers, not an opener: type 6 gives
    // &Openers::ShowPayInForOper, and type 0 or 10 gives null. The caller applies it to the
    // Openers instance and must still test whether that opener is set.
    switch (type) {
    case 1:
        return &Openers::OpenDocDAcc;
    case 2:
        return &Openers::ShowActCLForOper;
    case 3:
        return &Openers::OpenDocAF;
    case 4:
        return &Openers::OpenDocFinalAct;
    case 5:
        return &Openers::OpenDocInv;
    case 6:
        return &Openers::ShowPayInForOper;
    case 7:
        return &Openers::OpenDocWarrant;
    case 8:
        return &Openers::OpenDocWBill;
    case 9:
        return &Openers::OpenDocWHOrd;
    default:
        return nullptr;
    }
}

// Starts at today, which stays in place when no kept period can be read.
QDateEdit* docListDate(QWidget* parent, const char* name) {
    auto* e = new ravel::DateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    e->setDate(QDate::currentDate());
    return e;
}

} // namespace

// Builds the controls, restores what was kept and connects the signals, but loads no documents:
// the rows come with SetParams. The window registers itself as the single one and frees itself on
// closing.
TDocList::TDocList(QWidget* parent)
    : QWidget(parent), m_model(*DM), m_placement(this, RegKeyPath() + QStringLiteral("\\TDocList")) {
    setObjectName(QStringLiteral("DocList"));
    setWindowTitle(DocListTexts::Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Дата с"), pnlTop));
    dtFrom = docListDate(pnlTop, "dtFrom");
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), pnlTop));
    dtTo = docListDate(pnlTop, "dtTo");
    top->addWidget(dtTo);
    // The days and the business of the list of a period as the user left them, else today.
    try {
        const DocListKept kept = DocListKept::read(docListKey());
        // The two days are taken together or not at all: if only one is valid, both stay at today,
        // so a kept day is never paired with an unrelated one.
        if (kept.from.isValid() && kept.to.isValid()) {
            dtFrom->setDate(kept.from);
            dtTo->setDate(kept.to);
        }
        // Only remembered here, since what the caller asks for is not known yet; SetParams decides
        // whether it is used.
        m_keptBusiness = kept.business;
    } catch (const std::exception&) {
        // An unreadable store leaves today and the business given.
    }
    fBsnSelector1 = new TfBsnSelector(pnlTop);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(Value(func::Documents));
    top->addWidget(fBsnSelector1, 1);
    layout->addWidget(pnlTop);

    // Each action is made once, owned by the window, and reached through a pointer to its member
    // of Actions. The tool bar and the popup share the same objects, so switching one off in
    // updateActions does so in both.
    const auto add = [this](QAction* Actions::*member, const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.*member = a;
        return a;
    };
    add(&Actions::aEdit, "aEdit", DocListTexts::ActEdit);
    add(&Actions::aDel, "aDel", DocListTexts::ActDel);
    add(&Actions::aRefresh, "aRefresh", DocListTexts::ActRefresh);
    add(&Actions::aSelectAll, "aSelectAll", DocListTexts::ActSelectAll);
    add(&Actions::aPrintDoc, "aPrintDoc", DocListTexts::ActPrintDoc);
    // A shortcut works only for an action added to a widget, hence addAction below; the context
    // limits Ctrl+A to this window and its children, so other windows of the program keep theirs.
    m_actions.aSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_actions.aSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_actions.aSelectAll);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    ListBox1 = new QListWidget(Splitter1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The entries follow the order of kinds(), because LoadList passes the row number of this list
    // to the model as the kind. Sorting or inserting entries here would load the wrong kind.
    for (const DocListKind& k : DocListModel::kinds())
        ListBox1->addItem(k.entry);
    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(right);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({m_actions.aEdit, m_actions.aDel});
    bar->addSeparator();
    bar->addAction(m_actions.aRefresh);
    rightLayout->addWidget(bar);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(DocListTexts::FilterLabel, right));
    FilterEdit = new QLineEdit(right);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    filter->addWidget(FilterEdit, 1);
    rightLayout->addLayout(filter);
    RxDBGrid1 = new DataGrid(right);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setMultiSelect(true);
    RxDBGrid1->setAutoSort(true);
    RxDBGrid1->setDataSet(&m_model.rows());
    // Titles are Cyrillic and need fromUtf8; field names and formats are plain Latin. The columns
    // must exist before LoadGridLayout below restores their layout.
    const auto column = [this](const char* field, const char* title, int width, const char* format = "") {
        DataGridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.displayFormat = QString::fromLatin1(format);
        RxDBGrid1->addColumn(c);
    };
    column("DocName", "Документ", 120);
    column("Doc_Num", "№№", 60);
    // A document is dated by its day; the hour its operation carried would only cut the date short.
    column("Doc_Date", "Дата", 80, "dd.mm.yyyy");
    column("OrgName", "Организация", 200);
    column("ExtInfo", "Информация", 300);
    rightLayout->addWidget(RxDBGrid1, 1);
    Splitter1->addWidget(ListBox1);
    Splitter1->addWidget(right);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    lbCount = new QLabel(this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    status->addWidget(new QLabel(this));
    status->addWidget(lbCount, 1);
    layout->addWidget(status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({m_actions.aEdit, m_actions.aDel, m_actions.aSelectAll});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(m_actions.aPrintDoc);
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu1->popup(RxDBGrid1->mapToGlobal(at)); });

    // While SetParams moves the controls, their signals must not load; it loads once itself when
    // all is set. The two dates have no such connection: a new period is read at the next load or
    // refresh.
    connectGuarded(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_settingParams)
            LoadList();
    });
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, [this] {
        if (m_settingParams)
            return;
        const Value bsn = fBsnSelector1->GetID_Bsn();
        // The same business chosen again would only repeat the load.
        if (bsn == m_model.business())
            return;
        m_model.setBusiness(bsn);
        LoadList();
    });
    // Filtering changes the number of rows, so the count and the actions are brought up to date
    // without loading again.
    connectGuarded(FilterEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setTextFilter(text);
        updateActions();
    });
    // Activating a row does what the edit action does, and obeys its enabled state.
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        if (m_actions.aEdit->isEnabled())
            openCurrent(false);
    });
    connectGuarded(&m_model.rows(), &ClientDataSet::dataReset, this, &TDocList::updateActions);
    connectGuarded(&m_model.rows(), &ClientDataSet::currentChanged, this, &TDocList::updateActions);
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, [this] { openCurrent(false); });
    connectGuarded(m_actions.aPrintDoc, &QAction::triggered, this, [this] { openCurrent(true); });
    connectGuarded(m_actions.aDel, &QAction::triggered, this, &TDocList::deleteDocs);
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, &TDocList::refresh);
    connectGuarded(m_actions.aSelectAll, &QAction::triggered, this, [this] { RxDBGrid1->selectAllRows(); });
    LoadGridLayout(RxDBGrid1, docListKey());
    LoadSplitter(Splitter1, docListKey());
    singleWindow<TDocList>() = this;
    updateActions();
}

// The child widgets still exist here, since QWidget destroys them after this body. No exception
// may leave a destructor, so a failed write is swallowed. The period is written only when the list
// was showing one, so a list opened for an operation does not replace it. A Null business is kept
// as 0, which SetParams reads as none.
TDocList::~TDocList() {
    try {
        SaveGridLayout(RxDBGrid1, docListKey());
        SaveSplitter(Splitter1, docListKey());
        if (m_model.periodShown())
            DocListKept{dtFrom->date(), dtTo->date(),
                        m_model.business().isNull() ? 0 : m_model.business().toInt()}
                .write(docListKey());
    } catch (const std::exception&) {
        // A lost layout is not worth an error while a window closes.
    }
}

TDocList* TDocList::instance() {
    return singleWindow<TDocList>().data();
}

// A business of 0 means none given and is replaced, first by the chooser's, then by the kept one:
// 0 with 7 in the chooser shows 7, and 0 with an empty chooser and 3 kept shows 3. Null or a
// positive business is used as it is.
void TDocList::SetParams(const Value& oper, const Value& business) {
    m_settingParams = true;
    // Opened for a period with no business of its own, the list keeps the one its chooser holds: the
    // archive's when the chooser follows it (a choice kept from one run to the next), or the one chosen
    // before.
    const bool noneGiven = !business.isNull() && business.toInt() == 0;
    Value shown = business;
    if (noneGiven && fBsnSelector1->GetID_Bsn().toInt() > 0)
        shown = fBsnSelector1->GetID_Bsn();
    else if (noneGiven && m_keptBusiness > 0)
        shown = Value(m_keptBusiness); // the one the list showed when it was last closed
    m_model.setParams(oper, shown);
    // Without a period the dates and the business chooser have no use, so the whole panel is
    // hidden and the chooser is left alone.
    pnlTop->setVisible(m_model.periodShown());
    if (m_model.periodShown())
        fBsnSelector1->SetID_Bsn(shown);
    ListBox1->setCurrentRow(DocListModel::allKindsIndex());
    m_settingParams = false;
    // An explicit load is needed: the handlers were held back above, and setCurrentRow sends no
    // signal when the row is already current.
    LoadList();
}

void TDocList::LoadList() {
    {
        WaitCursor wait;
        m_model.load(ListBox1->currentRow(), dtFrom->date(), dtTo->date());
    }
    updateActions();
}

// Unlike LoadList it also puts the grid on the record the dataset stands on after the reload.
// recNo counts from 1 and grid rows from 0, so record 4 becomes row 3; an inactive or empty
// dataset gives -1 and the grid is not moved.
void TDocList::refresh() {
    {
        WaitCursor wait;
        m_model.reload(ListBox1->currentRow(), dtFrom->date(), dtTo->date());
    }
    const int row = m_model.rows().active() && m_model.count() > 0 ? m_model.rows().recNo() - 1 : -1;
    if (row >= 0)
        RxDBGrid1->setCurrentRow(row);
    updateActions();
}

// Runs on dataset signals and after loads, filtering and deletion. The refresh action is left out,
// so an empty list can still be read again.
void TDocList::updateActions() {
    const bool any = m_model.count() > 0;
    lbCount->setText(m_model.countText());
    for (QAction* a : {m_actions.aEdit, m_actions.aDel, m_actions.aPrintDoc})
        a->setEnabled(any);
    m_actions.aSelectAll->setEnabled(any);
}

void TDocList::openCurrent(bool readOnly) {
    const DocListKey key = m_model.current();
    // Resolved before the type is tested, which is harmless because type 0 falls to the null
    // default.
    const auto opener = docListOpener(key.type);
    if (key.type == 0 || !opener)
        return;
    const auto& open = Openers::get().*opener;
    if (!open)
        return;
    TDocPrintParams p;
    // The defaults go in first, then the id and the read-only flag are set over them. With no
    // datasets passed, the id is what tells the opener which document to load.
    InitDocParams(p);
    p.id_Doc = static_cast<int>(key.id);
    p.ReadOnly = readOnly;
    try {
        // The list passes itself as the notify window, the one a document window tells about a
        // save.
        open(this, p, nullptr, nullptr);
    } catch (const SilentAbort&) {
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
    }
}

void TDocList::deleteDocs() {
    if (m_model.count() == 0)
        return;
    // As in the document's ware grid, a single marked row counts as none: an empty list goes to
    // the model and 0 to the question, while two or more rows are passed by number.
    QVector<int> marked = RxDBGrid1->selectedRows();
    if (marked.size() < 2)
        marked.clear();
    if (DialogService::show(MessageKind::Confirmation, DocTexts::CapConfirmDelete,
                            DocListModel::deleteQuestion(static_cast<int>(marked.size())),
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    DocListDeletion done;
    try {
        WaitCursor wait;
        done = m_model.deleteDocs(marked);
    } catch (const Error&) {
        // The error leaves the marks as they are, and the actions are matched to the rows now in
        // the list before the message appears.
        updateActions();
        GuardedApplication::reportCurrentException(this);
        return;
    }
    // The documents still there stay marked, so that the user sees which.
    RxDBGrid1->clearSelection();
    QVector<int> kept;
    // Row numbers may have shifted through the deletion, so the kept documents are found again by
    // key. One that has no row now gives a negative number and is skipped.
    for (const DocListKey& k : done.kept)
        if (const int row = m_model.rowOf(k); row >= 0)
            kept.append(row);
    if (!kept.isEmpty())
        RxDBGrid1->selectRows(kept);
    updateActions();
    // Comes after the marking, so that the user already sees the remaining documents behind the
    // message.
    if (!done.report.isEmpty())
        DialogService::show(MessageKind::Warning, DocListTexts::CapNotDeleted, done.report, MessageButton::Ok,
                            MessageButton::None, this);
}

void ShowDocList(const Value& oper, const Value& business) {
    // Checked before any window is made or brought forward, so a user without the right gets none.
    DM->CheckRight(func::Documents, Value());
    showSingleChild<TDocList>([&](TDocList& w) {
        try {
            w.SetParams(oper, business);
        } catch (const SilentAbort&) {
            // Passed on with its type unchanged, so that it stays silent; any other Error gets the
            // opening text put before its own message.
            throw;
        } catch (const Error& e) {
            throw RewordedError(e, DocListTexts::OpenError + e.message());
        }
    });
}

#include "moc_TDocList.cpp"
