/*
 * Shows the currencies of one business in a grid and lets the user add, edit and reload them.
 * ShowCurrencyList checks the right and opens a TCurrencyList window, which passes its arguments
 * on to the TfCurrencyList inside. Initialize sets the two filters and then has
 * BusinessWindowState restore the window; that object works through three callbacks, which set up
 * the grid, open the list for a business and update the actions. The filters stay in the
 * parameters of cdsCur, so later reopenings use them again.
 */
#include "catalogs/currencies/TfCurrencyList.h"

#include "catalogs/base/BusinessWindowState.h"
#include "catalogs/currencies/TCurProp.h"
#include "catalogs/currencies/model/CrnTexts.h"
#include "common/Funcs.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/model/ServerTrans.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

// m_key holds both the window state and the grid layout. It contains the class of the host window,
// so the list keeps separate settings in each kind of window that embeds it.
TfCurrencyList::TfCurrencyList(QWidget* parent) : QWidget(parent), m_model(*DM) {
    // The owner window's class, taken before the window moves into the main window's MDI area.
    m_key = RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(window()->metaObject()->className()) +
            QStringLiteral("\\TfCurrencyList");
    auto* layout = new QVBoxLayout(this);
    fBsnSelector = new TfBsnSelector(this);
    fBsnSelector->setObjectName(QStringLiteral("fBsnSelector"));
    fBsnSelector->SetUID(9);
    layout->addWidget(fBsnSelector);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_actions.aAdd = bar->addAction(QStringLiteral("Добавить"));
    m_actions.aAdd->setObjectName(QStringLiteral("aAdd"));
    m_actions.aEdit = bar->addAction(QStringLiteral("Редактировать"));
    m_actions.aEdit->setObjectName(QStringLiteral("aEdit"));
    m_actions.aRefresh = bar->addAction(QStringLiteral("Обновить"));
    m_actions.aRefresh->setObjectName(QStringLiteral("aRefresh"));
    for (QAction* a : {m_actions.aAdd, m_actions.aEdit, m_actions.aRefresh})
        a->setToolTip(a->text());
    layout->addWidget(bar);
    grCur = new DataGrid(this);
    grCur->setObjectName(QStringLiteral("grCur"));
    grCur->setReadOnly(true);
    grCur->setKeyField(QStringLiteral("Id_Currency"));
    grCur->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The same action objects serve the toolbar and the grid's context menu, so enabling or
    // disabling one affects both.
    for (QAction* a : {m_actions.aAdd, m_actions.aEdit, m_actions.aRefresh})
        grCur->addAction(a);
    layout->addWidget(grCur, 1);
    m_model.bind(cdsCur);

    connectGuarded(m_actions.aAdd, &QAction::triggered, this, &TfCurrencyList::AddCurrency);
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, &TfCurrencyList::EditCurrency);
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, &TfCurrencyList::Refresh);
    connectGuarded(grCur, &DataGrid::rowActivated, this, [this] { EditCurrency(); });
    connectGuarded(grCur, &DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        SortByFieldClick(grCur->columnField(column));
    });
    // A reload can empty the list or fill it, and aEdit depends on that.
    connectGuarded(&cdsCur, &ClientDataSet::dataReset, this, &TfCurrencyList::UpdateActions);
    m_state = new BusinessWindowState(
        fBsnSelector, m_key,
        {[this] { SetUpGrid(); }, [this](const Value& bsn) { OpenFor(bsn); }, [this] { UpdateActions(); }});
}

// Child widgets are deleted only after this body, so grCur still exists here. An exception leaving
// a destructor would end the program, so a failed save is dropped and only the layout is lost.
TfCurrencyList::~TfCurrencyList() {
    try {
        SaveGridLayout(grCur, m_key);
    } catch (const Error&) {
    }
}

// m_state is used without a check, so nothing may call this, directly or through UpdateActions,
// before the constructor has created it.
qint64 TfCurrencyList::Business() const {
    return m_state->business().toInt();
}

// The filters count only until the state is restored; a later call just moves to the currency.
// They are set before restore because the list is opened from there with the parameters it then
// has.
void TfCurrencyList::Initialize(const Value& id, const Value& fastAccess, const Value& avForPay) {
    if (!m_state->restored()) {
        cdsCur.setParam(QStringLiteral("@FastAccess"), fastAccess);
        cdsCur.setParam(QStringLiteral("@AvForPay"), avForPay);
        m_state->restore();
    }
    if (!id.isNull())
        cdsCur.locate(QStringLiteral("Id_Currency"), {id});
    UpdateActions();
}

// Rate is shown as stored, for the number of units in the Value column: 250 for 100 units reads
// 250.0000 and 100, not 2.5 as in the selection dialog.
void TfCurrencyList::SetUpGrid() {
    grCur->setDataSet(&cdsCur);
    QVector<DataGridColumn> cols;
    const QList<QPair<QString, QString>> captions{{"Name", "Наименование"},
                                                  {"ShortName", "Кор. наименование"},
                                                  {"Rate", "Курс"},
                                                  {"Value", "Единиц к обмену"},
                                                  {"ISOCode", "Код ISO"},
                                                  {"NumberCode", "Код"},
                                                  {"AvForPay", "Используется"},
                                                  {"FastAccess", "Быстрый доступ"}};
    for (const auto& [field, title] : captions) {
        DataGridColumn c;
        c.fieldName = field;
        c.title = title;
        if (field == QLatin1String("Rate"))
            c.displayFormat = QStringLiteral("0.0000");
        cols.append(c);
    }
    grCur->setColumns(cols);
    // A currency not available for payment reads as struck out.
    grCur->setRowStyleFunction([this](int row, DataGridRowStyle& style) {
        // Reads the row being painted by its index, so painting does not move the current record.
        if (!cdsCur.valueAt(row, cdsCur.fieldIndex(QStringLiteral("AvForPay"))).toBool()) {
            style.foreground = Qt::gray;
            style.strikeOut = true;
        }
    });
    // Comes after setColumns, so that the stored layout is applied to columns that already exist.
    LoadGridLayout(grCur, m_key);
}

void TfCurrencyList::OpenFor(const Value& bsn) {
    cdsCur.setParam(QStringLiteral("@id_Bsn"), bsn);
    // Taken before the reopening replaces the rows. 0 stands for no current row, when the list is
    // closed or empty.
    const qint64 id = cdsCur.active() && !cdsCur.isEmpty()
                          ? cdsCur.fieldByName(QStringLiteral("Id_Currency"))->asInteger()
                          : 0;
    ReopenKeepRecord(cdsCur, QStringLiteral("Id_Currency"), id);
}

// Adding needs only a business, editing also a row to edit. aRefresh is not touched and stays
// available.
void TfCurrencyList::UpdateActions() {
    m_actions.aAdd->setEnabled(Business() > 0);
    m_actions.aEdit->setEnabled(Business() > 0 && cdsCur.active() && !cdsCur.isEmpty());
}

// -1 goes in for a currency that has no id yet. The locate below relies on ShowCurProp having put
// the new id in its place.
void TfCurrencyList::AddCurrency() {
    qint64 id = -1;
    if (!ShowCurProp(id, Business()))
        return;
    cdsCur.close();
    cdsCur.open();
    cdsCur.locate(QStringLiteral("Id_Currency"), {Value(id)});
}

// Activating a row comes here directly and not through aEdit, so the conditions of the disabled
// action are checked again.
void TfCurrencyList::EditCurrency() {
    if (cdsCur.isEmpty() || Business() <= 0)
        return;
    qint64 id = cdsCur.fieldByName(QStringLiteral("Id_Currency"))->asInteger();
    if (ShowCurProp(id, Business()))
        ReopenKeepRecord(cdsCur, QStringLiteral("Id_Currency"), id);
}

void TfCurrencyList::Refresh() {
    const qint64 id = cdsCur.active() && !cdsCur.isEmpty()
                          ? cdsCur.fieldByName(QStringLiteral("Id_Currency"))->asInteger()
                          : 0;
    ReopenKeepRecord(cdsCur, QStringLiteral("Id_Currency"), id);
    UpdateActions();
}

TCurrencyList::TCurrencyList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CurrencyList"));
    setWindowTitle(crn::CapCurrencyList);
    // Closing deletes the window together with its TfCurrencyList, whose destructor then saves the
    // grid layout.
    setAttribute(Qt::WA_DeleteOnClose);
    singleWindow<TCurrencyList>() = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fCurrencyList = new TfCurrencyList(this);
    fCurrencyList->setObjectName(QStringLiteral("fCurrencyList"));
    layout->addWidget(fCurrencyList);
}

void TCurrencyList::Initialize(const Value& id, const Value& fastAccess, const Value& avForPay) {
    fCurrencyList->Initialize(id, fastAccess, avForPay);
}

void ShowCurrencyList(const Value& id, const Value& fastAccess, const Value& avForPay) {
    // The result is not tested, so a refusal can prevent the opening only by throwing. The check
    // therefore stands before any window is touched.
    DM->CheckRight(func::Currencies, Value());
    // The lambda refers to the caller's arguments, so it has to run before this function returns.
    showSingleChildThen<TCurrencyList>(
        [&](TCurrencyList& list) { list.Initialize(id, fastAccess, avForPay); });
}

#include "moc_TfCurrencyList.cpp"
