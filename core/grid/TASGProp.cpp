/*
 * Lets the user reorder and tick a model's columns in a modal list and writes the result back.
 * ShowASGProp fills the list with one item per column, each carrying a pointer to its column, and
 * after OK walks the rows to renumber the columns. Those pointers own nothing, so the model's
 * columns must stay alive while the dialog is open. Arrow clicks and drags both refresh the arrow
 * buttons through UpdateButtons.
 */
#include "core/grid/TASGProp.h"

#include "core/grid/TGridDate.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

namespace {

const QString AsgPropCaption = QStringLiteral("Настройка");

QString placementKey() {
    return RegKeyPath() + QStringLiteral("\\ASGProp");
}

} // namespace

TASGProp::TASGProp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ASGProp"));
    setWindowTitle(AsgPropCaption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setMinimumSize(400, 250);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    sbtTop = new QToolButton(this);
    sbtTop->setObjectName(QStringLiteral("sbtTop"));
    sbtTop->setArrowType(Qt::UpArrow);
    sbtDown = new QToolButton(this);
    sbtDown->setObjectName(QStringLiteral("sbtDown"));
    sbtDown->setArrowType(Qt::DownArrow);
    btnCheckAll = new QPushButton(QStringLiteral("Выделить все"), this);
    btnCheckAll->setObjectName(QStringLiteral("btnCheckAll"));
    btnUncheckAll = new QPushButton(QStringLiteral("Снять выделение"), this);
    btnUncheckAll->setObjectName(QStringLiteral("btnUncheckAll"));
    top->addWidget(sbtTop);
    top->addWidget(sbtDown);
    top->addWidget(btnCheckAll);
    top->addWidget(btnUncheckAll);
    top->addStretch();
    layout->addLayout(top);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    ListBox1->setDefaultDropAction(Qt::MoveAction);
    layout->addWidget(ListBox1);
    const ravel::OkCancelRow buttons = ravel::OkCancelRow::add(this, layout);
    btnOk = buttons.ok;
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = buttons.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    connectGuarded(sbtTop, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connectGuarded(sbtDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    auto checkAll = [this](Qt::CheckState state) {
        for (int i = 0; i < ListBox1->count(); ++i)
            ListBox1->item(i)->setCheckState(state);
    };
    connectGuarded(btnCheckAll, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Checked); });
    connectGuarded(btnUncheckAll, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Unchecked); });
    connectGuarded(ListBox1, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // A drag can shift the current item to another row without making another item current, so
    // currentRowChanged alone would leave the arrows stale.
    connectGuarded(ListBox1->model(), &QAbstractItemModel::rowsMoved, this, [this] { UpdateButtons(); });
    UpdateButtons();
}

TASGProp::~TASGProp() {
    // Runs after OK and Cancel alike. An exception leaving a destructor would end the program, so
    // a failed save is dropped.
    try {
        SaveFormPlacement(this, placementKey());
    } catch (const std::exception&) {
    }
}

void TASGProp::showEvent(QShowEvent* event) {
    // Only the first show restores the placement; a later hide and show keeps where the user put
    // the window.
    if (!m_placed) {
        m_placed = true;
        LoadFormPlacement(this, placementKey());
    }
    QDialog::showEvent(event);
}

void TASGProp::MoveSelected(int delta) {
    const int row = ListBox1->currentRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= ListBox1->count())
        return;
    // takeItem hands the item over undeleted, with its tick and column pointer, and insertItem
    // gives it back to the list. The target counts rows after the removal: in A B C, moving A down
    // takes it out and inserts it at 1, giving B A C.
    QListWidgetItem* item = ListBox1->takeItem(row);
    ListBox1->insertItem(to, item);
    ListBox1->setCurrentRow(to);
    UpdateButtons();
}

// With no current row (-1) in a filled list both arrows stay enabled, and MoveSelected ignores the
// click.
void TASGProp::UpdateButtons() {
    const int n = ListBox1->count();
    const int row = ListBox1->currentRow();
    sbtDown->setEnabled(n > 0 && row != n - 1);
    sbtTop->setEnabled(n > 0 && row != 0);
}

bool ShowASGProp(TGridDate* model, const QString& caption) {
    TASGProp dialog(QApplication::activeWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    // The list takes its starting order from Columns, so they are sorted before it is filled.
    model->SortColumns();
    for (const auto& c : model->Columns) {
        auto* item = new QListWidgetItem(c->Caption, dialog.ListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        // Without the drop flag an item can't be dropped onto, so a drag lands between rows.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        item->setCheckState(c->Visible ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(c.get())));
    }
    // The constructor set the arrows for an empty list, and adding items need not change the
    // current row.
    dialog.UpdateButtons();
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    for (int i = 0; i < dialog.ListBox1->count(); ++i) {
        QListWidgetItem* item = dialog.ListBox1->item(i);
        auto* col = reinterpret_cast<TColObj*>(item->data(Qt::UserRole).value<quintptr>());
        // Unticked rows are numbered too, so a hidden column keeps its place: C, A (unticked), B
        // become 0, 1, 2.
        col->ColNum = i;
        col->Visible = item->checkState() == Qt::Checked;
    }
    model->SortColumns();
    return true;
}

#include "moc_TASGProp.cpp"
