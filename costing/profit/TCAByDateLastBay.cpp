/*
 * Shows when counterparties were last shipped to within a period, as a tree of groups, and leads
 * from a counterparty to its settlements. The constructor ties the tree to the model's rows, so a
 * load refills those rows and the tree is then rebuilt from them. Opening and rereading share
 * LoadReport, which takes the business as an argument and the period from the date editors. Moves
 * in the tree refresh the commands, and the settlements call reads its counterparty and day from
 * the current node.
 */
#include "costing/profit/TCAByDateLastBay.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/TreeCommands.h"
#include "core/input/TfBsnSelector.h"
#include "costing/profit/PrfShow.h"
#include "costing/profit/model/PrfTexts.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

using namespace ravel;

TCAByDateLastBay::TCAByDateLastBay(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("CAByDateLastBay"));
    // Closing frees the window, so the opener can create it with new and keep no pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(prftext::LastBayCaption);
    resize(520, 560);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const auto dateEdit = [&](QDateEdit*& member, const char* name, const QDate& d) {
        member = new ravel::DateEdit(d, this);
        member->setObjectName(QString::fromLatin1(name));
        member->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        member->setCalendarPopup(true);
        top->addWidget(member);
    };
    top->addWidget(
        new QLabel(QStringLiteral("Дата c"), this)); // a Latin c: the caption is kept letter for letter
    // The period starts as the last 30 days through today: opened on 31 March, it runs from 1
    // March to 31 March.
    dateEdit(dtFrom, "dtFrom", QDate::currentDate().addDays(-30));
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    dateEdit(dtTo, "dtTo", QDate::currentDate());
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    top->addWidget(fBsnSelector1, 1);
    btnReread = new QPushButton(QStringLiteral("Перечитать"), this);
    btnReread->setObjectName(QStringLiteral("btnReread"));
    top->addWidget(btnReread);
    layout->addLayout(top);

    dxDBTreeList1 = new TreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    const int band = dxDBTreeList1->addBand(QString());
    dxDBTreeList1->addColumn(QStringLiteral("Название"), prffield::Name, band, 260);
    dxDBTreeList1->addColumn(QStringLiteral("Дата"), prffield::LastDate, band, 90);
    // The identities are columns because nodeValue finds a node's values by column. They stay
    // hidden, yet the settlements command depends on id_ContrAgent being here.
    for (const QString& hidden : {prffield::id_ContrAgent, prffield::id_CAGroup, prffield::ID}) {
        const int col = dxDBTreeList1->addColumn(hidden, hidden, -1);
        dxDBTreeList1->setColumnVisible(col, false);
    }
    dxDBTreeList1->setRowPictureHook([](const TreeListNode* node) {
        return QApplication::style()->standardIcon(node->level() == 0 ? QStyle::SP_DirIcon
                                                                      : QStyle::SP_FileIcon);
    });
    // Groups are shaded except while selected, so that the selection's own colours still show on
    // them.
    dxDBTreeList1->setCellLookHook([](const TreeListNode* node, int, TreeListTarget, TreeListCellLook& look) {
        if (node->level() == 0 && !node->isSelected())
            look.background = QColor(228, 226, 224);
    });
    dxDBTreeList1->setDataSet(&m_model.rows(), prffield::ID, prffield::id_CAGroup);
    layout->addWidget(dxDBTreeList1, 1);

    // The business's name titles both the workbook and the print.
    const TreeCommands::Title title = [this] { return fBsnSelector1->GetBsnName(); };
    // The title is read from the selector when a command asks for it, so it names the business
    // chosen at that moment.
    m_commands = new TreeCommands(this, dxDBTreeList1, title, title, {"aExcel", "aExportBranch"});
    m_commands->updateForRecord();
    m_actions.aBalance = new QAction(QStringLiteral("Взаиморасчеты"), this);
    m_actions.aBalance->setObjectName(QStringLiteral("aBalance"));
    addAction(m_actions.aBalance);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(m_actions.aBalance);
    PopupMenu1->addSeparator();
    m_commands->addTo(PopupMenu1, false);
    connectGuarded(PopupMenu1, &QMenu::aboutToShow, m_commands, &TreeCommands::updateForMenu);
    dxDBTreeList1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(dxDBTreeList1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu1->popup(dxDBTreeList1->mapToGlobal(at)); });
    connectGuarded(dxDBTreeList1, &TreeList::currentNodeChanged, this,
                   &TCAByDateLastBay::updateRecordActions);
    connectGuarded(m_actions.aBalance, &QAction::triggered, this, &TCAByDateLastBay::showBalance);

    auto* bottom = new QHBoxLayout;
    btnPreview = new QPushButton(QStringLiteral("Просмотр"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    bottom->addWidget(btnPreview);
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    bottom->addWidget(btnExcel);
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    connect(btnPreview, &QPushButton::clicked, m_commands->actions().aPreview, &QAction::trigger);
    connect(btnExcel, &QPushButton::clicked, m_commands->actions().aExport, &QAction::trigger);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
                   &QWidget::close);
    // A failed reread is reported over this window and leaves it open, unlike a failed first load,
    // where showPrfWindow deletes the window.
    connectGuarded(btnReread, &QPushButton::clicked, this, [this] {
        try {
            LoadReport(fBsnSelector1->GetID_Bsn());
        } catch (const Error&) {
            GuardedApplication::reportCurrentException(this);
        }
    });
    // Before the first load there is no current node, so this hides the settlements command from
    // the start.
    updateRecordActions();
}

// No node gives a null Value, so callers can pass the current node of an empty tree without
// checking it first.
Value TCAByDateLastBay::nodeValue(const TreeListNode* node, const QString& field) const {
    return node ? node->value(dxDBTreeList1->columnByField(field)) : Value();
}

// Reads the rows for the business and the dates in the editors, then shows the tree collapsed with
// its first root current. An error from the read leaves before the rebuild and reaches the caller,
// which decides whether the window survives.
void TCAByDateLastBay::LoadReport(const Value& business) {
    fBsnSelector1->SetID_Bsn(business);
    WaitCursor wait;
    m_model.load(business, dtFrom->date(), dtTo->date());
    // The rebuild must follow the load and come before the root is picked, since topNode(0) has to
    // be a node made from the new rows.
    dxDBTreeList1->rebuild();
    if (dxDBTreeList1->topNodeCount() > 0) {
        dxDBTreeList1->collapseAll();
        dxDBTreeList1->setCurrentNode(dxDBTreeList1->topNode(0));
    }
    // An empty result makes no root current, so the commands are refreshed here in either case.
    updateRecordActions();
}

// A null id_ContrAgent, or no current node at all, hides the settlements command.
void TCAByDateLastBay::updateRecordActions() {
    m_commands->updateForRecord();
    m_actions.aBalance->setVisible(
        !nodeValue(dxDBTreeList1->currentNode(), prffield::id_ContrAgent).isNull());
}

// Does nothing when the node carries no counterparty or when no balance opener has been set;
// otherwise the row's last shipment day goes along with the counterparty.
void TCAByDateLastBay::showBalance() {
    const TreeListNode* node = dxDBTreeList1->currentNode();
    const Value ca = nodeValue(node, prffield::id_ContrAgent);
    if (ca.isNull() || !Openers::get().ShowBalance)
        return;
    Openers::get().ShowBalance(LastBayModel::balanceParams(ca, nodeValue(node, prffield::LastDate)));
}

// The main menu passes a null business here. A ravel::Error during the load is reported inside
// showPrfWindow and does not reach the caller.
void ShowCAByDateLastBay(const Value& business) {
    showPrfWindow<TCAByDateLastBay>(business);
}

#include "moc_TCAByDateLastBay.cpp"
