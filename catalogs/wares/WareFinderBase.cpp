/*
 * Builds a two-tab search window and runs it: the tab in front decides which combo, grid and data
 * set Search and Choose work on. Search fills that tab's data set from the server, the data set's
 * signals switch the choose button, and Choose passes the current row's id to the callback.
 * Initialize supplies the callback and the category and business that searches use, so it has to
 * run before the first search. Without a session the widgets are still built, but the data sets
 * get no provider. The combo histories are read and written by separate calls, which this class
 * does not make itself.
 */
#include "catalogs/wares/WareFinderBase.h"

#include "common/Names.h"
#include "core/TDM.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

namespace {

ravel::DataGridColumn finderColumn(const char* field, const QString& title) {
    ravel::DataGridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = title;
    return c;
}

} // namespace

// Builds the widgets first, then binds the data sets, then connects the signals. The category
// column flag also changes the order of the ware columns: with it the code comes before the
// category and the short name, without it the short name comes before the code.
WareFinderBase::WareFinderBase(QWidget* parent, bool withCategoryColumn) : QWidget(parent) {
    PageControl1 = new QTabWidget(this);
    lbWare = new QLabel(this);
    lbCtg = new QLabel(this);
    for (QLabel* l : {lbWare, lbCtg}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    edFilter = new QComboBox(this);
    edFilterCtg = new QComboBox(this);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilterCtg->setObjectName(QStringLiteral("edFilterCtg"));
    grdWare = new ravel::DataGrid(this);
    grdCtg = new ravel::DataGrid(this);
    PageControl1->addTab(buildPage(lbWare, edFilter, grdWare), QStringLiteral("Товар"));
    PageControl1->addTab(buildPage(lbCtg, edFilterCtg, grdCtg), QStringLiteral("Категория"));
    StatusPanel0 = new QLabel(this);
    StatusPanel1 = new QLabel(this);
    btnSearch = new QPushButton(QStringLiteral("Поиск"), this);
    btnChoose = new QPushButton(QStringLiteral("Выбрать"), this);
    btnChoose->setEnabled(false);

    // The model keeps a reference to the session, so it can be created only when there is one; it
    // stays empty otherwise.
    if (DM) {
        m_model.emplace(*DM);
        m_model->bind(cdsFindGoods, cdsFind_Ctg_Ware);
    }
    grdWare->setDataSet(&cdsFindGoods);
    grdCtg->setDataSet(&cdsFind_Ctg_Ware);
    QVector<ravel::DataGridColumn> wareColumns{finderColumn("Name", QStringLiteral("Наименование"))};
    if (withCategoryColumn) {
        wareColumns.append(finderColumn("BarCode", QStringLiteral("Код")));
        wareColumns.append(finderColumn("CatName", QStringLiteral("Категория")));
        wareColumns.append(finderColumn("ShortName", QStringLiteral("Кор. наименование")));
    } else {
        wareColumns.append(finderColumn("ShortName", QStringLiteral("Кор. наименование")));
        wareColumns.append(finderColumn("BarCode", QStringLiteral("Код")));
    }
    grdWare->setColumns(wareColumns);
    grdCtg->setColumns({finderColumn("Name", QStringLiteral("Наименование"))});
    for (ravel::DataGrid* g : {grdWare, grdCtg}) {
        g->setReadOnly(true);
        g->setAutoSort(true);
    }

    // Search looks at the active tab again to pick its data set, so the text must come from the
    // combo of that same tab.
    connectGuarded(btnSearch, &QPushButton::clicked, this, [this] {
        Search(PageControl1->currentIndex() == 0 ? edFilter->currentText() : edFilterCtg->currentText());
    });
    connectGuarded(btnChoose, &QPushButton::clicked, this, &WareFinderBase::Choose);
    // A double click or Enter in the grid takes the same path as the button; the test keeps an
    // empty list from being chosen.
    connectGuarded(grdWare, &ravel::DataGrid::rowActivated, this, [this](int) {
        if (!cdsFindGoods.isEmpty())
            Choose();
    });
    connectGuarded(grdCtg, &ravel::DataGrid::rowActivated, this, [this](int) {
        if (!cdsFind_Ctg_Ware.isEmpty())
            Choose();
    });
    // "Выбрать" follows whichever list changed last.
    for (ravel::ClientDataSet* ds : {&cdsFindGoods, &cdsFind_Ctg_Ware}) {
        // The data set pointer is captured by value because the loop variable is gone when the
        // signal arrives. The button can reflect the list of the hidden tab, which is why Choose
        // tests the active tab's list again.
        auto follow = [this, ds] { btnChoose->setEnabled(ds->active() && !ds->isEmpty()); };
        connectGuarded(ds, &ravel::ClientDataSet::dataReset, this, follow);
        connectGuarded(ds, &ravel::ClientDataSet::currentChanged, this, follow);
    }
    for (QComboBox* combo : {edFilter, edFilterCtg}) {
        // The combo must be editable before lineEdit() is used below, as Qt returns null for one
        // that is not.
        combo->setEditable(true);
        // Enter must not add the text to the list by itself: Search puts it into the history, and
        // only after the check for empty text.
        combo->setInsertPolicy(QComboBox::NoInsert);
        connectGuarded(combo->lineEdit(), &QLineEdit::returnPressed, this,
                       [this, combo] { Search(combo->currentText()); });
    }
}

// Lays out one tab: the combo takes the spare width beside its label and the grid takes the spare
// height. The layout moves the three widgets from the finder to the page, which then owns them.
QWidget* WareFinderBase::buildPage(QLabel* label, QComboBox* combo, ravel::DataGrid* grid) {
    auto* page = new QWidget(this);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(combo, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    return page;
}

// Only stores the scope and the callback; no search is started. A new category or business
// therefore takes effect with the next Search, and rows already found stay in the grids.
void WareFinderBase::Initialize(const Value& category, const Value& business, WareChosen callback) {
    FCategory = category;
    FBsn = business;
    FCallback = std::move(callback);
    setWindowTitle(QStringLiteral("Поиск товара"));
    PageControl1->setTabText(0, QStringLiteral("Поиск товара"));
    PageControl1->setCurrentIndex(0);
}

void WareFinderBase::Search(const QString& text) {
    const bool wares = PageControl1->currentIndex() == 0;
    QComboBox* combo = wares ? edFilter : edFilterCtg;
    // Blanks alone count as empty, but a text that passes goes on as typed, outer blanks included.
    // The focus is set before the throw because nothing after it runs.
    if (text.trimmed().isEmpty()) {
        combo->setFocus();
        throw ravel::Error(wares ? TxtNoWareName : TxtNoCtgName);
    }
    // Remembered before the server is asked, so a text whose search fails or finds nothing is in
    // the history too.
    AddComboHistory(combo, text);
    ravel::ClientDataSet& ds = wares ? cdsFindGoods : cdsFind_Ctg_Ware;
    // Closed first so that open() asks the server again with the new parameters instead of keeping
    // the previous result.
    ds.close();
    ds.setParam(QStringLiteral("@id_business"), FBsn);
    ds.setParam(QStringLiteral("@Name"), Value(text));
    // The two searches share the business and the name; the third parameter differs, since only
    // the ware search is narrowed by the category given to Initialize.
    if (wares)
        ds.setParam(QStringLiteral("@id_Ctg"), FCategory);
    else
        ds.setParam(QStringLiteral("@isGoods"), Value(true));
    ds.open();
    StatusPanel0->setText(QStringLiteral("Всего найдено ") + QString::number(ds.recordCount()));
}

// The callback takes a ware id and a category id, and UnverifiedWares fills the place of the one
// not chosen: ware 57 gives (57, UnverifiedWares), category 12 gives (UnverifiedWares, 12).
// Without a callback or a current row nothing happens and chosen() is not called.
void WareFinderBase::Choose() {
    const bool wares = PageControl1->currentIndex() == 0;
    ravel::ClientDataSet& ds = wares ? cdsFindGoods : cdsFind_Ctg_Ware;
    if (!FCallback || !ds.active() || ds.isEmpty())
        return;
    try {
        const qint64 id = ds.fieldByName(QStringLiteral("ID"))->asInteger();
        if (wares)
            FCallback(id, UnverifiedWares);
        else
            FCallback(UnverifiedWares, id);
    } catch (const std::exception&) {
        // A choice the caller cannot follow leaves the finder as it was.
    }
    chosen();
}

// Appends the stored texts to whatever the combos already hold, so a second call would list them
// twice. A key that cannot be opened leaves the combos unchanged.
void WareFinderBase::loadHistories(const QString& keyPath) {
    ravel::RegistryKey reg;
    if (!reg.openKey(keyPath, false))
        return;
    // The prefixes keep the two lists apart under one key and must match those in saveHistories,
    // or the stored texts are not found again.
    for (const auto& [combo, prefix] :
         {std::pair{edFilter, "WarezNames"}, std::pair{edFilterCtg, "WaresCtgNames"}}) {
        QStringList items;
        LoadStrings(reg, items, QLatin1String(prefix));
        combo->addItems(items);
        // Qt selects the first item when an empty combo is filled; resetting the index leaves the
        // edit field blank.
        combo->setCurrentIndex(-1);
    }
}

// Writes the items in their list order. Text that was typed but never searched is not among them,
// because the combos do not insert it on their own.
void WareFinderBase::saveHistories(const QString& keyPath) const {
    ravel::RegistryKey reg;
    if (!reg.openKey(keyPath, true))
        return;
    for (const auto& [combo, prefix] :
         {std::pair{edFilter, "WarezNames"}, std::pair{edFilterCtg, "WaresCtgNames"}}) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        SaveStrings(reg, items, QLatin1String(prefix));
    }
}

#include "moc_WareFinderBase.cpp"
