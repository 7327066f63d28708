/*
 * Shows the comparison of planned and actual order costs as a wide grid with loss cells in red, a
 * loss filter, an Excel export and commands on the current order. The model owns the rows and
 * decides what is a loss and what is allowed; the window maps grid columns to the model's fields
 * and passes the chosen dates on. Each read, filter change or row change ends in updateActions(),
 * so the commands follow the current row. The grid layout and window placement are loaded on
 * opening and saved in the destructor.
 */
#include "costing/invreports/TInvRepList.h"

#include "archive/TArcProp.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "costing/invreports/LossCellDelegate.h"
#include "costing/orders/model/InvListModel.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;
using namespace invrep;

namespace {

// Serves as the object name and as the last part of the settings key, so changing it would orphan
// the stored layouts and placements.
const QString RepListClass = QStringLiteral("TInvRepList");
const QColor RepListShade(237, 236, 233);
const QColor RepListFooter(218, 218, 218);

// The window placement is stored under this key; the grid layout uses it with "ttt3" appended.
// Loading and saving must use the same suffix.
QString repListKey() {
    return RegKeyPath() + QLatin1Char('\\') + RepListClass;
}

// One column of the table: field, title, shaded, its title in bold.
struct RepListColumn {
    QString field;
    QString title;
    bool shaded = false;
    bool bold = false;
};

// Lists the columns in their default order: 15 fixed ones, then three hours columns and three raw
// material columns for each of four stages, 39 in all. Text before a "|" in a title names the
// group that neighbouring columns share.
QVector<RepListColumn> repListColumns() {
    QVector<RepListColumn> c{
        {invrep::NumberField, QStringLiteral("№ заказа")},
        {QStringLiteral("Name"), QStringLiteral("Наименование")},
        {QStringLiteral("Komposit"), QStringLiteral("Композиция")},
        {QStringLiteral("OwnName"), QStringLiteral("Заказчик")},
        {QStringLiteral("Amount1"), QStringLiteral("Количество|Предварительное"), true},
        {QStringLiteral("Amount2"), QStringLiteral("Количество|Фактическое"), true},
        {QStringLiteral("Inv1"), QStringLiteral("Себестоимость|Предварительная")},
        {QStringLiteral("Inv2"), QStringLiteral("Себестоимость|Фактическая")},
        {CostDeltaField, QStringLiteral("Себестоимость|Разница")},
        {CostDeltaQtyField, QStringLiteral("Себестоимость|Разница на валу")},
        {QStringLiteral("Price"), QStringLiteral("Отпускная цена"), true, true},
        {QStringLiteral("Klishe_Inv1"), QStringLiteral("КЛИШЕ|Предвар. себест")},
        {QStringLiteral("Klishe_Inv2"), QStringLiteral("КЛИШЕ|Фактическая себестоимость")},
        {ClicheDeltaField, QStringLiteral("КЛИШЕ|Разница")},
        {QStringLiteral("Klishe_Price"), QStringLiteral("КЛИШЕ|Отпускная цена"), false, true},
    };
    // The stages alternate their shade, the hours' blocks starting shaded and the raw material's too.
    for (int s = 0; s < 4; ++s) {
        const QString group = QStringLiteral("ВРЕМЯ|") + StageTitles[s] + QLatin1Char('|');
        // Stages 0 and 2 are shaded, 1 and 3 plain. The planned, actual and difference columns of
        // a stage share one test, so each stage reads as a block.
        c.append({hoursField(StageParts[s], 1), group + QStringLiteral("Предварительное время"), s % 2 == 0});
        c.append({hoursField(StageParts[s], 2), group + QStringLiteral("Фактическое время"), s % 2 == 0});
        c.append({hoursDeltaField(StageParts[s]), group + QStringLiteral("Разница"), s % 2 == 0, true});
    }
    for (int s = 0; s < 4; ++s) {
        const QString group = QStringLiteral("СЫРЬЕ|") + StageTitles[s] + QLatin1Char('|');
        // StageParts picks the field and StageTitles the heading by the same index, so the two
        // lists must stay in step.
        c.append({rawField(StageParts[s], 1), group + QStringLiteral("Предварительное сырье"), s % 2 == 0});
        c.append({rawField(StageParts[s], 2), group + QStringLiteral("Фактическое сырье"), s % 2 == 0});
        c.append({rawDeltaField(StageParts[s]), group + QStringLiteral("Разница"), s % 2 == 0, true});
    }
    return c;
}

// The columns from "Количество|Предварительное" on are summed in the footer.
constexpr int FirstSummedColumn = 4;

// A layout saved while the grid still put its calculated fields before the table's columns (the first of
// them titled with its field's name) would move every column: it is forgotten.
void forgetFieldTitledLayout(const QString& keyPath) {
    const QString key = EhGridLayoutKey(keyPath);
    RegistryKey stored;
    // A stored entry for RecNumField marks the old kind of layout. Without the key or that entry
    // the function returns and the user's layout is kept.
    if (!stored.openKey(key, false) || !stored.valueExists(QStringLiteral("Column_") + RecNumField))
        return;
    RegistryKey root;
    // The whole layout key goes, so the user starts again from the default columns.
    root.deleteKey(key);
    root.closeKey();
}

} // namespace

TInvRepList::TInvRepList(QWidget* parent) : QWidget(parent), m_model(*DM->rsCA) {
    setObjectName(RepListClass);
    setWindowTitle(InvRepListModel::Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);

    // Takes a pointer to a member of Actions, so one call creates the action, names it and stores
    // it in the matching slot. The buttons and the menu below use these actions, so they must
    // exist first.
    const auto add = [this](QAction* Actions::*member, const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.*member = a;
        return a;
    };
    add(&Actions::aEdit, "aEdit", QStringLiteral("Редактировать"));
    add(&Actions::aUnvisa, "aUnvisa", QStringLiteral("Развизировать"));
    add(&Actions::aRefresh, "aRefresh", QStringLiteral("Обновить"));
    add(&Actions::aExport, "aExport", QStringLiteral("В Excel"));
    add(&Actions::aSettings, "aSettings", QStringLiteral("Настройка"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const auto button = [this, top](QToolButton*& b, const char* name, QAction* a) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // The button takes its text, enabled state and trigger from the action, so updating the
        // action is enough.
        b->setDefaultAction(a);
        top->addWidget(b);
    };
    button(btnSettings, "btnSettings", m_actions.aSettings);
    top->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = new ravel::DateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = new ravel::DateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    top->addWidget(dtTo);
    button(btnRefresh, "btnRefresh", m_actions.aRefresh);
    button(btnExcel, "btnExcel", m_actions.aExport);
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->addItems(FilterItems);
    top->addWidget(cbFilter);
    top->addStretch(1);
    layout->addLayout(top);

    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setKeyField(ProjectField);
    // The data set is attached before setColumns() below, since attaching it makes columns of its
    // own that the table's then replace.
    RxDBGrid1->setDataSet(&m_model.rows());
    // The table's columns replace those the grid made from the fields declared before the first read.
    const QVector<RepListColumn> columns = repListColumns();
    QVector<DataGridColumn> gridColumns;
    for (int i = 0; i < columns.size(); ++i) {
        DataGridColumn c;
        c.fieldName = columns[i].field;
        c.title = columns[i].title;
        if (columns[i].shaded)
            c.color = RepListShade;
        c.titleBold = columns[i].bold;
        // Goes by position in repListColumns(): indexes 0 to 3 are the order's number and
        // descriptive texts, 4 is the first amount. A column inserted before it would shift the
        // footers.
        if (i >= FirstSummedColumn)
            c.footers = {DataGridFooterCell{DataGridFooterCell::Kind::Sum}};
        gridColumns.append(c);
    }
    RxDBGrid1->setColumns(gridColumns);
    RxDBGrid1->setFooterRowCount(1);
    RxDBGrid1->setFooterColor(RepListFooter);
    layout->addWidget(RxDBGrid1, 1);
    m_lossLook = new LossCellDelegate(
        [this](int row, int column) {
            // The grid's column number is turned into a field index by name at each call, because
            // the user's layout may put the columns in another order than the data set's fields.
            const int field = m_model.rows().fieldIndex(RxDBGrid1->column(column).fieldName);
            return m_model.lossAt(row, field);
        },
        this);
    // The frozen part of the grid has a view of its own, which gets the same delegate in
    // freezeFirstColumn().
    RxDBGrid1->view()->setItemDelegate(m_lossLook);

    pmGrid = new QMenu(this);
    pmGrid->addAction(m_actions.aEdit);
    pmGrid->addSeparator();
    pmGrid->addAction(m_actions.aUnvisa);
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { pmGrid->popup(RxDBGrid1->mapToGlobal(at)); });

    // Editing orders and taking back their visas are the costing's, right 1001.
    const bool costing = DM->HasRight(func::Costing, Value());
    // Hidden, not just disabled, for users without the right. updateActions() changes only the
    // enabled state, so it cannot bring them back.
    m_actions.aEdit->setVisible(costing);
    m_actions.aUnvisa->setVisible(costing);

    // Connected after the items were added, so filling the box does not run the filter on a model
    // that has read nothing yet.
    connectGuarded(cbFilter, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    // It has no close button: Escape closes it, as it closes the editors.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connectGuarded(RxDBGrid1, &DataGrid::currentRowChanged, this, [this] { updateActions(); });
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        // A double click or Enter on a row bypasses the action itself, so its visibility and state
        // are tested here; otherwise a user without the right could open the editor this way.
        if (m_actions.aEdit->isVisible() && m_actions.aEdit->isEnabled())
            edit();
    });
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, &TInvRepList::refresh);
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, &TInvRepList::edit);
    connectGuarded(m_actions.aUnvisa, &QAction::triggered, this, &TInvRepList::unvisa);
    connectGuarded(m_actions.aExport, &QAction::triggered, this, &TInvRepList::exportToExcel);
    connectGuarded(m_actions.aSettings, &QAction::triggered, this, &TInvRepList::gridSettings);

    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-30));
    dtTo->setDate(today);
    // The outdated layout must be dropped before the next line loads it. Freezing follows the
    // load, so a stored frozen count cannot override the one column.
    forgetFieldTitledLayout(repListKey() + QStringLiteral("ttt3"));
    LoadEhGridLayout(RxDBGrid1, repListKey() + QStringLiteral("ttt3"));
    freezeFirstColumn();
    updateActions();
}

TInvRepList::~TInvRepList() {
    // An exception leaving a destructor would end the program, so failures while saving are caught
    // here. The grid still exists at this point, as Qt deletes child widgets after this body.
    try {
        SaveEhGridLayout(RxDBGrid1, repListKey() + QStringLiteral("ttt3"));
        SaveFormPlacement(this, repListKey());
    } catch (const std::exception&) {
        // A lost layout is not worth an error while a window closes.
    }
}

bool TInvRepList::cellMarked(int visibleRow, int column) const {
    // Asks the delegate that paints the cells, so the answer is the same as what is drawn; the
    // column is the grid's, not the data set's.
    return m_lossLook->marks(RxDBGrid1->model()->index(visibleRow, column));
}

void TInvRepList::open(qint64 order, const QDate& from, const QDate& to) {
    {
        WaitCursor wait;
        m_model.open(order, from, to);
    }
    // The rows just read are put under the filter chosen in the box, which also refreshes the
    // actions. This runs outside the wait cursor's block.
    applyFilter();
}

void TInvRepList::updateActions() {
    const InvRepListModel::Enabled e = m_model.enabled();
    // Editing needs both the model's consent and a registered opener for the order window; without
    // the opener the command stays grey.
    m_actions.aEdit->setEnabled(e.edit && Openers::get().ShowInvMain.isSet());
    m_actions.aUnvisa->setEnabled(e.unvisa);
}

void TInvRepList::applyFilter() {
    const int i = cbFilter->currentIndex();
    // Tied to the order of FilterItems: 1 is the film losses, 2 the cliché losses, and every other
    // index, including -1 for no choice, shows all rows.
    const LossFilter f = i == 1 ? LossFilter::Film : i == 2 ? LossFilter::Cliche : LossFilter::All;
    // Controls are switched off so that the grid does not follow each step of the filtering. Each
    // call needs its enableControls(), hence the catch, which restores them and passes the error
    // on.
    m_model.rows().disableControls();
    try {
        m_model.table().setFilter(f);
    } catch (...) {
        m_model.rows().enableControls();
        throw;
    }
    m_model.rows().enableControls();
    // Filtering can leave another row current, or none, so the commands are judged afresh.
    updateActions();
}

void TInvRepList::refresh() {
    {
        WaitCursor wait;
        // Reads the days shown in the date edits at this moment; changing a date alone reads
        // nothing until this runs.
        m_model.refresh(dtFrom->date(), dtTo->date());
    }
    updateActions();
}

void TInvRepList::edit() {
    // Edits the order of the current row. A number of 0 or less means there is no order to open
    // and the call does nothing.
    const qint64 order = m_model.table().currentOrder();
    if (order > 0 && Openers::get().ShowInvMain.isSet())
        Openers::get().ShowInvMain(this, order, false, false);
}

void TInvRepList::unvisa() {
    // The model is asked first, so no question appears when the action is not allowed. "No" is the
    // default button, so a hasty Enter changes nothing.
    if (!m_model.enabled().unvisa ||
        DialogService::show(MessageKind::Confirmation, InvListModel::CaptionConfirmVisa,
                            InvListModel::TxtUnvisaPlan, MessageButton::Yes | MessageButton::No,
                            MessageButton::No, this) != MessageButton::Yes)
        return;
    bool done = false;
    {
        WaitCursor wait;
        // The dates go along with the request, as refresh() passes them.
        done = m_model.unvisaFact(dtFrom->date(), dtTo->date());
    }
    updateActions();
    // The refusal is shown after the wait cursor is gone and the commands are up to date, so the
    // message does not appear under an hourglass.
    if (!done)
        DialogService::error(InvRepListModel::TxtUnvisaRefused, QString(), this);
}

void TInvRepList::exportToExcel() {
    // Checked before the export starts. The title is built from the window's caption and the dates
    // in the edits.
    CheckExcel();
    ExportEhGridToExcel(*RxDBGrid1,
                        InvRepListModel::exportTitle(windowTitle(), dtFrom->date(), dtTo->date()));
}

void TInvRepList::gridSettings() {
    int frozen = RxDBGrid1->frozenColumns();
    bool ext = false;
    // Whatever count was chosen, the order number stays in view.
    if (ShowArcGridSettings(*RxDBGrid1, frozen, ext, QStringLiteral("Настройка"), false, false))
        freezeFirstColumn();
}

void TInvRepList::freezeFirstColumn() {
    RxDBGrid1->setFrozenColumns(1);
    // The frozen column is drawn by a separate view, which may not exist; it needs the delegate
    // too, or its cells would lose the loss look. Called again after the settings dialog for the
    // same reason.
    if (QTableView* view = RxDBGrid1->frozenView())
        view->setItemDelegate(m_lossLook);
}

void ShowInvRepList(qint64 id_Project, const QDate& from, const QDate& to) {
    // This right differs from the costing right that the constructor tests: a user may see the
    // table and yet have no edit or unvisa command.
    DM->CheckRight(func::CostComparison, Value());
    // Owned here until the first read succeeds; after release() the window frees itself on closing
    // through WA_DeleteOnClose.
    auto w = std::make_unique<TInvRepList>();
    w->show();
    LoadFormPlacement(w.get(), repListKey());
    // A failed first read deletes the window and reaches the error handler, not a window left empty.
    w->open(id_Project, from, to);
    w.release();
}

#include "moc_TInvRepList.cpp"
