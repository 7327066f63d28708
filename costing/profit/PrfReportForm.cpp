/*
 * Shows a profit and loss report as a tree, with a period, an operation text, a non-zero filter
 * and a business to choose from. LoadReport passes these to the model, rebuilds the tree over the
 * model's rows and opens its root; Reread wraps it so that the user's place in the tree survives.
 * The report kind, fixed at construction, decides the columns and whether the balance action
 * exists. Commands on a single record act on the current leaf row and are enabled as the current
 * row changes. The filter flag and the tree layout are read at construction and saved at
 * destruction.
 */
#include "costing/profit/PrfReportForm.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/TreeCommands.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "costing/profit/TCAPrfLoss_Det.h"
#include "costing/profit/model/PrfTexts.h"
#include "platform/data/Error.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

using namespace ravel;

namespace {

const QString PrfTreeLayoutValue = QStringLiteral("TreeLayout");

// The index comes from the model's nodeIcon. An index without a case here, such as 2, gives an
// empty icon, and the row shows no picture.
QIcon prfNodeIcon(int index) {
    switch (index) {
    case 0:
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    case 1:
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    case 3:
        return QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    default:
        return QIcon();
    }
}

} // namespace

// DM must exist before the window is made, since the model is built on it. The order in the body
// matters as well: the tree is created before its columns and commands, and the saved layout is
// restored only once the columns are there.
PrfReportForm::PrfReportForm(PrfReportModel::Kind kind, const QString& caption, const QString& componentName,
                             const QString& className, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(*DM, kind), m_componentName(componentName),
      m_className(className) {
    setObjectName(componentName);
    // Closing therefore destroys the window, and the destructor is where the settings are saved.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    cbFrom =
        new QCheckBox(QStringLiteral("Дата c"), this); // a Latin c: the caption is kept letter for letter
    cbFrom->setObjectName(QStringLiteral("cbFrom"));
    top->addWidget(cbFrom);
    dtFrom = new ravel::DateEdit(QDate::currentDate().addDays(-30), this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtFrom->setCalendarPopup(true);
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = new ravel::DateEdit(QDate::currentDate(), this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtTo->setCalendarPopup(true);
    top->addWidget(dtTo);
    top->addWidget(new QLabel(QStringLiteral("Операция"), this));
    ceOper = new QLineEdit(this);
    ceOper->setObjectName(QStringLiteral("ceOper"));
    top->addWidget(ceOper);
    cbOnlyNotZerro = new QCheckBox(QStringLiteral("Только ненулевые"), this);
    cbOnlyNotZerro->setObjectName(QStringLiteral("cbOnlyNotZerro"));
    // Stands when no saved value is found further down.
    cbOnlyNotZerro->setChecked(true);
    top->addWidget(cbOnlyNotZerro);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    top->addWidget(fBsnSelector1, 1);
    btnReread = new QPushButton(QStringLiteral("Перечитать"), this);
    btnReread->setObjectName(QStringLiteral("btnReread"));
    top->addWidget(btnReread);
    layout->addLayout(top);
    connect(cbFrom, &QCheckBox::toggled, dtFrom, &QWidget::setEnabled);
    // The box starts unchecked, and toggled is emitted only on a change, so the starting state is
    // set by hand.
    dtFrom->setEnabled(false);

    dxDBTreeList1 = new TreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    layout->addWidget(dxDBTreeList1, 1);
    buildTree();

    // The business's name titles both the workbook and the print.
    const TreeCommands::Title title = [this] { return fBsnSelector1->GetBsnName(); };
    m_commands = new TreeCommands(this, dxDBTreeList1, title, title, {"aExcel", "aExportBranch"});
    m_commands->updateForRecord();
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds the action to the window too, not just to the menu, and fills the member through the
    // reference.
    const auto own = [&](QAction*& member, const char* name, const char* text) {
        member = new QAction(QString::fromUtf8(text), this);
        member->setObjectName(QString::fromLatin1(name));
        addAction(member);
    };
    // For the other kind the action is not created, which is why updateRecordActions tests the
    // pointer.
    if (kind == PrfReportModel::Kind::Counterparty) {
        own(m_actions.aBalance, "aBalance", "Взаиморасчеты");
        PopupMenu1->addAction(m_actions.aBalance);
        connectGuarded(m_actions.aBalance, &QAction::triggered, this, &PrfReportForm::showBalance);
    }
    own(m_actions.aDetail, "aDetail", "Детализация");
    PopupMenu1->addAction(m_actions.aDetail);
    PopupMenu1->addSeparator();
    m_commands->addTo(PopupMenu1, true);
    connectGuarded(m_actions.aDetail, &QAction::triggered, this, &PrfReportForm::showDetail);
    connectGuarded(PopupMenu1, &QMenu::aboutToShow, this, &PrfReportForm::updateMenu);
    dxDBTreeList1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal carries a position within the tree, while popup needs one on the screen.
    connectGuarded(dxDBTreeList1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu1->popup(dxDBTreeList1->mapToGlobal(at)); });
    connectGuarded(dxDBTreeList1, &TreeList::currentNodeChanged, this, &PrfReportForm::updateRecordActions);

    auto* bottom = new QHBoxLayout;
    // Without an action the button is captioned as the closing one and left unconnected; its click
    // is bound separately below.
    const auto button = [&](QPushButton*& member, const char* name, QAction* action) {
        member = new QPushButton(action ? action->text() : QStringLiteral("Закрыть"), this);
        member->setObjectName(QString::fromLatin1(name));
        bottom->addWidget(member);
        if (action)
            connect(member, &QPushButton::clicked, action, &QAction::trigger);
    };
    button(btnPreview, "btnPreview", m_commands->actions().aPreview);
    button(btnExcel, "btnExcel", m_commands->actions().aExport);
    bottom->addStretch(1);
    button(btnClose, "btnClose", nullptr);
    layout->addLayout(bottom);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // A plain window, unlike a dialog, does not close on Escape by itself.
    connectGuarded(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
                   &QWidget::close);
    // Errors of the application's own type are reported here with this window as the parent; other
    // exceptions travel on to the guarded connection.
    connectGuarded(btnReread, &QPushButton::clicked, this, [this] {
        try {
            Reread();
        } catch (const Error&) {
            GuardedApplication::reportCurrentException(this);
        }
    });

    // A Null means nothing was saved and keeps the default. The flag is kept under the component
    // name and the layout under the class name, so windows of one class share a layout while each
    // component name has its own flag.
    Value onlyNotZero;
    ReadRegVariant(onlyNotZero, onlyNotZeroKey(), prftext::OnlyNotZerro);
    if (!onlyNotZero.isNull())
        cbOnlyNotZerro->setChecked(onlyNotZero.toBool());
    Value layoutText;
    ReadRegVariant(layoutText, layoutKey(), PrfTreeLayoutValue);
    if (!layoutText.isNull())
        dxDBTreeList1->restoreLayout(layoutText.toString().toUtf8());
    m_placement = std::make_unique<KeptPlacement>(this, layoutKey());
    updateRecordActions();
}

PrfReportForm::~PrfReportForm() {
    // The child widgets are destroyed after this body, when the form's own members are already
    // gone. A signal from the tree at that stage must not reach updateRecordActions.
    disconnect(dxDBTreeList1, nullptr, this, nullptr);
    WriteRegVariant(Value(cbOnlyNotZerro->isChecked()), onlyNotZeroKey(), prftext::OnlyNotZerro);
    WriteRegVariant(Value(QString::fromUtf8(dxDBTreeList1->saveLayout())), layoutKey(), PrfTreeLayoutValue);
}

QString PrfReportForm::onlyNotZeroKey() const {
    return RegKeyPath() + QLatin1Char('\\') + m_componentName;
}

QString PrfReportForm::layoutKey() const {
    return RegKeyPath() + QLatin1Char('\\') + m_className;
}

// Counterparty reports put the turnover in a goods band and add bands for finance and offsets; the
// other kind has the turnover among the first columns and two bands. The data set is attached
// last, when the columns and hooks are in place.
void PrfReportForm::buildTree() {
    TreeList& t = *dxDBTreeList1;
    const bool ca = m_model.kind() == PrfReportModel::Kind::Counterparty;
    const int first = t.addBand(QString());
    // The name column is 220 wide, the others 80. The display format is set only for the ratio.
    const auto column = [&](const QString& caption, const QString& field, int band, bool visible) {
        TreeListColumn c;
        c.caption = caption;
        c.fieldName = field;
        c.band = band;
        c.visible = visible;
        c.width = field == prffield::Name ? 220 : 80;
        // Profitability is a computed ratio: shown to the hundredth like the sums beside it.
        if (field == prffield::Rent)
            c.displayFormat = QStringLiteral("0.00");
        t.addColumn(c);
    };
    column(QStringLiteral("Название"), prffield::Name, first, true);
    if (!ca)
        column(QStringLiteral("Оборот"), prffield::TotalS, first, true);
    // Cost and profit get their columns in the counterparty report as well, only hidden at first.
    column(QStringLiteral("Себест."), prffield::InvSumm, first, !ca);
    column(QStringLiteral("Прибыль"), prffield::RealWareProff, first, !ca);
    column(QStringLiteral("Рентаб (%)"), prffield::Rent, first, true);
    // Adds a band with a profit and a loss column under it, both visible.
    const auto pair = [&](const char* band, const char* proff, const char* loss) {
        const int b = t.addBand(QString::fromUtf8(band));
        column(QStringLiteral("Прибыль"), QString::fromLatin1(proff), b, true);
        column(QStringLiteral("Затрата"), QString::fromLatin1(loss), b, true);
    };
    if (ca) {
        const int goods = t.addBand(QStringLiteral("Товары"));
        column(QStringLiteral("Оборот"), prffield::TotalS, goods, true);
        column(QStringLiteral("Прибыль"), QStringLiteral("WareProff"), goods, true);
        column(QStringLiteral("Затрата"), QStringLiteral("WareLoss"), goods, true);
        pair("Финансы", "FinProff", "FinLoss");
        pair("Взаимозачеты", "OffProff", "OffLoss");
        pair("Курсовые разницы", "CurProff", "CurLoss");
    } else {
        pair("Товарная", "WareProff", "WareLoss");
        pair("Курсовая", "CurProff", "CurLoss");
    }
    // The identifiers need columns although the user does not see them: nodeValue finds a value
    // through the column of its field, and leaf tests, focusing and details all depend on it.
    for (const QString& hidden :
         ca ? QStringList{prffield::id_ContrAgent, prffield::id_CAGroup, prffield::ID}
            : QStringList{prffield::id_Goods, prffield::id_Ctg_Goods, prffield::id_BaseCtg_Goods})
        column(hidden, hidden, -1, false);
    // A row counts as a leaf when its leaf field is filled; the icon depends on that and on the
    // level.
    t.setRowPictureHook([this](const TreeListNode* node) {
        return prfNodeIcon(m_model.nodeIcon(node->level(), !nodeValue(node, m_model.leafField()).isNull()));
    });
    t.setCellLookHook([this](const TreeListNode* node, int, TreeListTarget, TreeListCellLook& look) {
        // Selected rows are left alone so that the selection stays visible over the shading.
        if (node->isSelected())
            return;
        switch (m_model.nodeShade(node->level())) {
        case PrfReportModel::Shade::Root:
            look.background = QColor(0, 215, 215);
            break;
        case PrfReportModel::Shade::Group:
            // The level alone does not settle it: a leaf can stand at a level shaded for groups,
            // and only a row without a leaf identifier gets the colour.
            if (nodeValue(node, m_model.leafField()).isNull())
                look.background = QColor(228, 226, 224);
            break;
        case PrfReportModel::Shade::None:
            break;
        }
    });
    t.setDataSet(&m_model.rows(), m_model.keyField(), m_model.parentField());
}

// A null node gives an empty value, so callers pass currentNode() without testing it first.
Value PrfReportForm::nodeValue(const TreeListNode* node, const QString& field) const {
    return node ? node->value(dxDBTreeList1->columnByField(field)) : Value();
}

// The start date is handed over even when its box is unchecked; the flag beside it tells whether
// it applies.
PrfPeriod PrfReportForm::period() const {
    return {dtFrom->date(), cbFrom->isChecked(), dtTo->date()};
}

void PrfReportForm::LoadReport(const Value& business) {
    fBsnSelector1->SetID_Bsn(business);
    WaitCursor wait;
    const Value shown = m_model.load(business, period(), ceOper->text(), cbOnlyNotZerro->isChecked());
    // The model may answer for another business than the one asked for; the selector then follows
    // what is actually shown.
    if (!Value::sameValue(shown, business))
        fBsnSelector1->SetID_Bsn(shown);
    dxDBTreeList1->rebuild();
    // With no rows there is no root to select or open. Otherwise everything is collapsed first, so
    // that just the root's direct children show.
    if (dxDBTreeList1->topNodeCount() > 0) {
        TreeListNode* root = dxDBTreeList1->topNode(0);
        dxDBTreeList1->collapseAll();
        dxDBTreeList1->setCurrentNode(root);
        dxDBTreeList1->setExpanded(root, true);
    }
    // Called directly, because the tree's signal cannot be relied on: Reread blocks it.
    updateRecordActions();
}

// Returns identifiers and not a node pointer, so the result can be used to find the row again
// after a rebuild. A current node that is not selected is reported to the model as not selected.
PrfReportModel::NodeIds PrfReportForm::GetFocusedIds() const {
    const TreeListNode* node = dxDBTreeList1->currentNode();
    return m_model.idsOf(node != nullptr && node->isSelected(), nodeValue(node, m_model.leafField()),
                         nodeValue(node, m_model.groupField()));
}

// Clears the current node and every selection before searching, so when no row matches, nothing
// stays selected. Only the first match is taken.
void PrfReportForm::LocateNode(const PrfReportModel::NodeIds& ids) {
    dxDBTreeList1->setCurrentNode(nullptr);
    for (TreeListNode* n : dxDBTreeList1->allNodes())
        n->setSelected(false);
    for (TreeListNode* n : dxDBTreeList1->allNodes()) {
        if (PrfReportModel::matches(ids, nodeValue(n, m_model.leafField()),
                                    nodeValue(n, m_model.groupField()))) {
            // The row may lie in a collapsed branch, as it does after LoadReport, so it is brought
            // into view before it becomes current.
            dxDBTreeList1->makeVisible(n);
            dxDBTreeList1->setCurrentNode(n);
            n->setSelected(true);
            return;
        }
    }
}

// The place is noted before loading, because the load moves the current node to the root. The
// tree's signals are blocked meanwhile, so the actions do not follow each step in between.
void PrfReportForm::Reread() {
    const PrfReportModel::NodeIds ids = GetFocusedIds();
    const QSignalBlocker quiet(dxDBTreeList1);
    try {
        LoadReport(fBsnSelector1->GetID_Bsn());
    } catch (...) {
        // A failed load still puts the user back on the former row before the error goes on to the
        // caller.
        LocateNode(ids);
        throw;
    }
    LocateNode(ids);
    // LoadReport set the actions for the root, and the move back raised no signal, so they are set
    // again for the restored row.
    updateRecordActions();
}

void PrfReportForm::updateMenu() {
    m_commands->updateForMenu();
}

// Details and balance apply to a single leaf. On the root, on a group and with no current row the
// leaf field reads Null, and both are disabled.
void PrfReportForm::updateRecordActions() {
    m_commands->updateForRecord();
    const TreeListNode* node = dxDBTreeList1->currentNode();
    const bool leaf = !nodeValue(node, m_model.leafField()).isNull();
    m_actions.aDetail->setEnabled(leaf);
    if (m_actions.aBalance)
        m_actions.aBalance->setEnabled(leaf);
}

void PrfReportForm::showDetail() {
    const TreeListNode* node = dxDBTreeList1->currentNode();
    const Value leaf = nodeValue(node, m_model.leafField());
    // Nothing happens on a row that is not a leaf, whichever way the action was triggered.
    if (leaf.isNull())
        return;
    const TPL_DetailData d = m_model.detailData(fBsnSelector1->GetID_Bsn(), leaf, period());
    try {
        // The caption joins this window's title and the row's name, which tells several detail
        // windows apart.
        ShowCAPrfLossDet(windowTitle() + prftext::CaptionSeparator +
                             nodeValue(node, prffield::Name).toString(),
                         d, !m_model.asksKinds());
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
    }
}

void PrfReportForm::showBalance() {
    const Value ca = nodeValue(dxDBTreeList1->currentNode(), prffield::id_ContrAgent);
    // The balance window is reached through a registered opener; while none is set, the command
    // does nothing.
    if (ca.isNull() || !Openers::get().ShowBalance)
        return;
    // The start date is used whether or not its box is checked; untouched, it is 30 days before
    // the day the window was opened.
    Openers::get().ShowBalance(PrfReportModel::balanceParams(ca, dtFrom->date()));
}

#include "moc_PrfReportForm.cpp"
