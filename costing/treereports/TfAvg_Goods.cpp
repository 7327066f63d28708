/*
 * Shows the average stock of wares in a category tree for a period, as a frame that a host window
 * feeds. Refresh takes the business and the chosen objects from the host's callback, adds its own
 * dates and loads the model, whose rows the tree displays. The constructor builds the columns,
 * binds the tree to the rows and then restores the stored layout; the destructor stores it again.
 * Finding a ware moves the current row, and updateTreeCommands brings the actions in line with
 * that row.
 */
#include "costing/treereports/TfAvg_Goods.h"

#include "catalogs/wares/uFormApi_Ware.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "costing/movement/MovFrameParts.h"
#include "costing/treereports/model/TreeRptRules.h"
#include "platform/data/DisplayFormat.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using ravel::connectGuarded;
using ravel::TreeListNode;
using ravel::Value;

namespace {

const QString avgLayoutValue = QStringLiteral("Layout");

// Returns the index of the new column. With figure set, the values are shown in the money format;
// a band of -1 is used for the key columns, which are hidden.
int avgColumn(ravel::TreeList& t, const QString& caption, const QString& field, int band, int width,
              bool figure) {
    ravel::TreeListColumn c;
    c.caption = caption;
    c.fieldName = field;
    c.band = band;
    c.width = width;
    if (figure)
        c.displayFormat = ravel::DisplayFormat::MoneyShape;
    return t.addColumn(c);
}

} // namespace

TfAvg_Goods::TfAvg_Goods(QWidget* parent) : QWidget(parent), m_model(*DM, TreeRptKind::WHAvg) {
    setObjectName(QStringLiteral("fAvg_Goods1"));
    dxDBTreeList1 = new ravel::TreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->printSettings().orientation = QPageLayout::Landscape;
    // The print's title is set afresh before each preview, so previewing again does not grow it.
    m_commands = new TreeCommands(this, dxDBTreeList1, {},
                                  [this]() -> QString { return QStringLiteral("\r\n") + lbInfo->text(); });
    // Assigns just the base part of m_actions, the common tree commands; aReVal is its own
    // addition and is set next. Both must be in place before the tool bar and the menu are filled
    // from m_actions.
    static_cast<TreeCommands::Actions&>(m_actions) = m_commands->actions();
    m_actions.aReVal = ravel::namedAction(this, "aReVal", QStringLiteral("Переоценить"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(m_actions.aPreview);
    ToolBar1->addSeparator();
    ToolBar1->addAction(m_actions.aExport);

    auto* strip = new QWidget(this);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    dtFrom = movframe::newDateEdit(strip, "dtFrom");
    dtTo = movframe::newDateEdit(strip, "dtTo");
    // A glyph without a caption: the style's reload icon, or the reload arrow where the style has none.
    btnRefresh = movframe::newButton(strip, "btnRefresh", QString());
    btnRefresh->setToolTip(QStringLiteral("Обновить"));
    const QIcon reload = QIcon::fromTheme(QStringLiteral("view-refresh"),
                                          QApplication::style()->standardIcon(QStyle::SP_BrowserReload));
    // An icon without sizes has no image to draw, and an icon-only button would then look empty.
    if (reload.availableSizes().isEmpty()) {
        btnRefresh->setText(QStringLiteral("\u21BB"));
    } else {
        btnRefresh->setIcon(reload);
        btnRefresh->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    btnFind = movframe::newButton(strip, "btnFind", QStringLiteral("Поиск"));
    stripLayout->addWidget(new QLabel(QStringLiteral("Дата с"), strip));
    stripLayout->addWidget(dtFrom);
    stripLayout->addWidget(new QLabel(QStringLiteral("по"), strip));
    stripLayout->addWidget(dtTo);
    stripLayout->addWidget(btnRefresh);
    stripLayout->addWidget(btnFind);
    stripLayout->addStretch(1);
    // The title callback given to m_commands reads this label, but not before it is called, so the
    // label may be created after it.
    lbInfo = new QLabel(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));

    dxDBTreeList1->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxDBTreeList1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(strip);
    layout->addWidget(lbInfo);
    layout->addWidget(dxDBTreeList1, 1);

    ravel::TreeList& t = *dxDBTreeList1;
    const int name = t.addBand(QStringLiteral("Название"));
    avgColumn(t, QStringLiteral("Название"), QStringLiteral("Name"), name, 250, false);
    const int units = t.addBand(QStringLiteral(" "));
    avgColumn(t, QStringLiteral("Ед. измерения"), QStringLiteral("MeasureName"), units, 80, false);
    avgColumn(t, QStringLiteral("Валюта"), QStringLiteral("CurrencyName"), units, 60, false);
    const int avg = t.addBand(QStringLiteral("Среднее состояние"));
    avgColumn(t, QStringLiteral("Кол-во"), QStringLiteral("TotalAmountOld"), avg, 80, true);
    avgColumn(t, QStringLiteral("Сумма"), QStringLiteral("TotalSumOld"), avg, 80, true);
    // The keys are columns, though hidden, because the row picture, revalue and LocateRow read
    // them from the nodes by field.
    for (const char* hidden : {"id_Ctg_Goods", "id_Goods", "id_BaseCtg_Goods"}) {
        const int c = avgColumn(t, QLatin1String(hidden), QLatin1String(hidden), -1, 50, false);
        t.setColumnVisible(c, false);
    }
    // Valid after the hidden columns are added; before that id_Goods has no column. The hook keeps
    // the index, which holds as long as the columns are not rebuilt.
    const int wareCol = t.columnByField(QStringLiteral("id_Goods"));
    const QIcon wareIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon categoryIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    t.setRowPictureHook(
        [=](const TreeListNode* n) { return n->value(wareCol).isNull() ? categoryIcon : wareIcon; });
    // The key and parent fields from the report's specification make the flat rows into a tree.
    t.setDataSet(&m_model.rows(), m_model.spec().keyField, m_model.spec().parentField);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_commands->addTo(PopupMenu1, false);
    // Both insertions go directly before aExportBranch, so the menu reads aReVal, separator,
    // aExportBranch.
    PopupMenu1->insertAction(m_actions.aExportBranch, m_actions.aReVal);
    PopupMenu1->insertSeparator(m_actions.aExportBranch);
    t.view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(t.view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The commands are brought up to date before the menu appears, so it never opens with the
        // state of an earlier row.
        updateTreeCommands();
        // Qt reports the position for a scroll area in viewport coordinates, so it is the viewport
        // that maps it to the screen.
        PopupMenu1->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(p));
    });
    connectGuarded(&t, &ravel::TreeList::currentNodeChanged, this, &TfAvg_Goods::updateTreeCommands);
    connectGuarded(m_actions.aReVal, &QAction::triggered, this, &TfAvg_Goods::revalue);
    connectGuarded(btnRefresh, &QToolButton::clicked, this, &TfAvg_Goods::Refresh);
    connectGuarded(btnFind, &QToolButton::clicked, this, &TfAvg_Goods::findWare);

    const QDateTime now = QDateTime::currentDateTime();
    // The period starts as yesterday to today.
    dtFrom->setDate(now.date().addDays(-1));
    dtTo->setDate(now.date());
    try {
        // Done after the columns are built, as a stored layout needs columns to apply to. Without
        // a stored value the widths above stay.
        ravel::RegistryKey key;
        if (key.openKey(layoutKey(), false) && key.valueExists(avgLayoutValue))
            t.restoreLayout(key.readString(avgLayoutValue).toUtf8());
    } catch (...) {
        // A layout that cannot be read leaves the default.
    }
    updateTreeCommands();
}

TfAvg_Goods::~TfAvg_Goods() {
    // The tree is a child widget and is destroyed by the QWidget base, after this class's own
    // members. A change of node signalled then would call updateTreeCommands on members already
    // gone.
    disconnect(dxDBTreeList1, nullptr, this, nullptr);
    try {
        ravel::RegistryKey key(layoutKey(), true);
        key.writeString(avgLayoutValue, QString::fromUtf8(dxDBTreeList1->saveLayout()));
    } catch (...) {
        // The layout is a convenience: a store that cannot be written costs nothing else.
    }
}

QString TfAvg_Goods::layoutKey() const {
    // With the names set in the constructor the key ends in "\fAvg_Goods1\wwqdxDBTreeList1", so
    // renaming either object loses the stored layout.
    return RegKeyPath() + QLatin1Char('\\') + objectName() + QStringLiteral("\\wwq") +
           dxDBTreeList1->objectName();
}

// Both callbacks may be empty: Refresh then starts from a default request and skips the notice to
// the host.
void TfAvg_Goods::SetHost(RequestFn request, NoBusinessFn noBusiness) {
    m_request = std::move(request);
    m_noBusiness = std::move(noBusiness);
}

void TfAvg_Goods::Refresh() {
    TreeRptRequest r = m_request ? m_request() : TreeRptRequest{};
    // Null and -1 both count as no business chosen. The host is told first, which in TWHAvg puts
    // the focus on the warehouse list, then the message appears and the rows stay as they were.
    if (r.business.isNull() || r.business.toInt() == -1) {
        if (m_noBusiness)
            m_noBusiness();
        ravel::DialogService::show(ravel::MessageKind::Confirmation, QStringLiteral("Выберите бизнес"),
                                   QStringLiteral("Не выбран бизнес"), ravel::MessageButton::Ok,
                                   ravel::MessageButton::None, this);
        return;
    }
    // Set after the host's callback, so the frame's dates win over any the request brought.
    r.from = dtFrom->date();
    r.to = dtTo->date();
    ravel::WaitCursor wait;
    QWidget* w = window();
    // The whole window is disabled while loading, so the user cannot change the choice or start a
    // second refresh. It must be enabled again on both ways out, or an error in load would leave
    // it unusable.
    w->setEnabled(false);
    try {
        m_model.load(r);
    } catch (...) {
        w->setEnabled(true);
        throw;
    }
    w->setEnabled(true);
    updateTreeCommands();
}

void TfAvg_Goods::LocateRow(qint64 ware, qint64 category) {
    MovNodeKeys keys;
    keys.ware = ware;
    keys.category = category;
    // Looks the row up by the ware or category key, and the commands are updated afterwards
    // whether or not the current row moved.
    movframe::locate(*dxDBTreeList1, keys,
                     MovTreeFields{QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"),
                                   QStringLiteral("id_Goods")});
    updateTreeCommands();
}

void TfAvg_Goods::updateTreeCommands() {
    m_commands->updateForMenu();
    TreeListNode* node = dxDBTreeList1->currentNode();
    // Revaluing is offered on a row without children and when a wizard is registered. An empty
    // category passes this test too; revalue sorts it out by its null ware.
    m_actions.aReVal->setEnabled(node && node->childCount() == 0 && Openers::get().ShowWizReValForm);
}

void TfAvg_Goods::findWare() {
    FindWare(
        Value(), m_finderBusiness, window(),
        [this](qint64 ware, qint64 category) {
            // Exactly one key is passed on, the ware having priority: ware 15 with category 3
            // looks for ware 15, while ware 0 with category 3 looks for category 3.
            LocateRow(ware > 0 ? ware : MovNodeKeys::None, ware > 0 ? MovNodeKeys::None : category);
        },
        false);
}

void TfAvg_Goods::revalue() {
    TreeListNode* node = dxDBTreeList1->currentNode();
    // Repeats the conditions of updateTreeCommands, so a call with no suitable row does nothing.
    if (!node || node->childCount() > 0 || !Openers::get().ShowWizReValForm)
        return;
    // Null on a category without children, in which case no wizard opens.
    const Value ware = node->value(dxDBTreeList1->columnByField(QStringLiteral("id_Goods")));
    if (!ware.isNull())
        Openers::get().ShowWizReValForm(window(), Value(), ware.toInt());
}

#include "moc_TfAvg_Goods.cpp"
