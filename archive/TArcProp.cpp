/*
 * Lets the user choose which columns of a grid are visible, their order and how many are frozen on
 * the left. LoadColumns copies the grid's state into a list whose row order stands for the column
 * order, and the buttons, dragging and LoadArchiveLayout change only that list and the frozen
 * count. The grid itself is written by ApplyToGrid, which ShowArcGridSettings calls after OK. The
 * bold rows mark the frozen columns, so code that reorders the list has to end with refreshBold.
 */
#include "archive/TArcProp.h"

#include "archive/model/ArcTexts.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {
// Holds the column's index in the grid. It travels with the item, so after a move the row tells
// the new position and this value tells which column it is.
constexpr int ColumnRole = Qt::UserRole + 1;
const QString DialogKey = QStringLiteral("ArcProp");
} // namespace

TArcProp::TArcProp(QWidget* parent) : QDialog(parent) {
    setObjectName(DialogKey);
    setWindowTitle(CapArcProp);
    setMinimumSize(400, 250);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    sbtTop = new QToolButton(this);
    sbtTop->setObjectName(QStringLiteral("sbtTop"));
    sbtTop->setArrowType(Qt::UpArrow);
    sbtDown = new QToolButton(this);
    sbtDown->setObjectName(QStringLiteral("sbtDown"));
    sbtDown->setArrowType(Qt::DownArrow);
    auto* checkAll = new QPushButton(QStringLiteral("Выделить все"), this);
    auto* uncheckAll = new QPushButton(QStringLiteral("Снять выделение"), this);
    btnLoad = new QPushButton(QStringLiteral("Как в архиве"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    // The list type is spelled out because the buttons are of different classes and no common type
    // could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{sbtTop, sbtDown, checkAll, uncheckAll, btnLoad})
        top->addWidget(w);
    top->addStretch();
    layout->addLayout(top);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    layout->addWidget(ListBox1, 1);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* frozen = new QHBoxLayout(Panel3);
    frozen->setContentsMargins(0, 0, 0, 0);
    frozen->addWidget(new QLabel(QStringLiteral("Количество зафиксированных столбцов"), Panel3));
    spFrozen = new NumberSpinBox(Panel3);
    spFrozen->setObjectName(QStringLiteral("spFrozen"));
    spFrozen->setDecimals(0);
    // -1 can be entered, but frozenCount turns it into 0.
    spFrozen->setRange(-1, 100000);
    frozen->addWidget(spFrozen);
    cbShowExt = new QCheckBox(QStringLiteral("Отображать дополнительные параметры"), Panel3);
    cbShowExt->setObjectName(QStringLiteral("cbShowExt"));
    cbShowExt->hide();
    frozen->addWidget(cbShowExt);
    frozen->addStretch();
    layout->addWidget(Panel3);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connectGuarded(buttons, &QDialogButtonBox::accepted, this, [this] {
        // If a number field does not pass the check the dialog stays open, and nothing reaches the
        // grid.
        if (NumberField::checkAll(this))
            accept();
    });
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connectGuarded(sbtTop, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connectGuarded(sbtDown, &QToolButton::clicked, this, [this] { moveSelected(1); });
    auto checkEvery = [this](bool on) {
        for (int i = 0; i < ListBox1->count(); ++i)
            ListBox1->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connectGuarded(checkAll, &QPushButton::clicked, this, [checkEvery] { checkEvery(true); });
    connectGuarded(uncheckAll, &QPushButton::clicked, this, [checkEvery] { checkEvery(false); });
    connectGuarded(btnLoad, &QPushButton::clicked, this, [this] {
        // Business 7 reads the layout under "TfArc7"; with no current business the plain "TfArc"
        // is used. The frozen count comes from "pmOperFilter", which is the same for all
        // businesses.
        const Value bsn =
            DM && DM->CurrentArcBusiness() > 0 ? Value(qint64(DM->CurrentArcBusiness())) : Value();
        const QString base = RegKeyPath() + QStringLiteral("\\TArc\\");
        LoadArchiveLayout(base + QStringLiteral("TfArc") + (bsn.isNull() ? QString() : bsn.toString()),
                          base + QStringLiteral("pmOperFilter"));
    });
    connectGuarded(spFrozen, &NumberSpinBox::valueChanged, this, [this] { refreshBold(); });
    connectGuarded(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { UpdateMoveButtons(); });
    // Covers dragging. The arrow buttons take an item out and insert it again, which gives no
    // rowsMoved, so moveSelected refreshes the bold rows itself.
    connectGuarded(ListBox1->model(), &QAbstractItemModel::rowsMoved, this, [this] { refreshBold(); });
    LoadFormPlacement(this, RegKeyPath() + QLatin1Char('\\') + DialogKey);
}

TArcProp::~TArcProp() {
    SaveFormPlacement(this, RegKeyPath() + QLatin1Char('\\') + DialogKey);
}

// Replaces the list with the grid's columns in their present order, hidden ones included but
// unticked.
void TArcProp::LoadColumns(DataGrid& grid) {
    ListBox1->clear();
    QVector<int> order(grid.columnCount());
    // Turns "column to position" into "position to column". Columns A, B, C at positions 2, 0, 1
    // give order = {1, 2, 0}, so the list reads B, C, A. This needs each position from 0 to count
    // - 1 to occur once.
    for (int c = 0; c < grid.columnCount(); ++c)
        order[grid.columnPosition(c)] = c;
    for (int c : order) {
        // Passing the list to the constructor appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(grid.columnTitle(c), ListBox1);
        item->setData(ColumnRole, c);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(grid.isColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
    }
    refreshBold();
    UpdateMoveButtons();
}

int TArcProp::frozenCount() const {
    return qMax(0, static_cast<int>(spFrozen->value()));
}

void TArcProp::setFrozenCount(int count) {
    spFrozen->setValue(count);
}

void TArcProp::setLoadButtonVisible(bool visible) {
    btnLoad->setVisible(visible);
}

// Hiding the panel does not reset the number in it: ApplyToGrid still applies the count set
// before.
void TArcProp::setFrozenPanelVisible(bool visible) {
    Panel3->setVisible(visible);
}

// Counts rows whether ticked or not, so a hidden column among the first ones uses up one of the
// frozen places.
void TArcProp::refreshBold() {
    for (int i = 0; i < ListBox1->count(); ++i) {
        QFont f = ListBox1->item(i)->font();
        f.setBold(i < frozenCount());
        ListBox1->item(i)->setFont(f);
    }
}

void TArcProp::UpdateMoveButtons() {
    const int n = ListBox1->count();
    // The count is tested first, because an empty list has no item to ask. A button is off once
    // the row at its edge is selected.
    sbtDown->setEnabled(n > 0 && !ListBox1->item(n - 1)->isSelected());
    sbtTop->setEnabled(n > 0 && !ListBox1->item(0)->isSelected());
}

// Moves the selected rows one place up (-1) or down (1), keeping their order among themselves. A
// block already at the edge stays as it is, since each of its rows finds the edge or a selected
// neighbour in its way.
void TArcProp::moveSelected(int step) {
    const int n = ListBox1->count();
    for (int k = 0; k < n; ++k) {
        // Starts from the edge moved towards, so each row's neighbour has already made room. With
        // B and C selected in A, B, C, D, moving up gives B, A, C, D and then B, C, A, D; from the
        // other end C would be blocked by B.
        const int i = step < 0 ? k : n - 1 - k;
        const int to = i + step;
        if (!ListBox1->item(i)->isSelected() || to < 0 || to >= n || ListBox1->item(to)->isSelected())
            continue;
        // Taking the item out passes its ownership here and loses its selection; insertItem takes
        // it back, and the selection has to be set again.
        QListWidgetItem* item = ListBox1->takeItem(i);
        ListBox1->insertItem(to, item);
        item->setSelected(true);
        // NoUpdate moves the current row along without clearing the other selected rows, which the
        // loop still has to visit.
        ListBox1->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    refreshBold();
    UpdateMoveButtons();
}

// Brings ticks, order and frozen count from a stored layout into the dialog. If the layout key
// cannot be opened, everything stays as it is.
void TArcProp::LoadArchiveLayout(const QString& layoutKey, const QString& menuKey) {
    RegistryKey key;
    if (!key.openKey(EhGridLayoutKey(layoutKey), false))
        return;
    QVector<QPair<qint64, QListWidgetItem*>> placed;
    QList<QListWidgetItem*> rest;
    // Empties the list into two groups that hold the items until both are added back below. Stored
    // indexes A = 2, B = 0 and none for C give B, A, C.
    while (ListBox1->count() > 0) {
        QListWidgetItem* item = ListBox1->takeItem(0);
        const QString title = item->text();
        // Stored values are looked up by column title, so a column whose title is not in the
        // layout keeps its tick and goes to the end.
        if (key.valueExists(QStringLiteral("VisibleColumn_") + title))
            item->setCheckState(key.readBool(QStringLiteral("VisibleColumn_") + title) ? Qt::Checked
                                                                                       : Qt::Unchecked);
        if (key.valueExists(QStringLiteral("IndexColumn_") + title))
            placed.append({key.readInteger(QStringLiteral("IndexColumn_") + title), item});
        else
            rest.append(item);
    }
    // Stable, so columns stored with the same index keep the order they had in the list.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : placed)
        ListBox1->addItem(p.second);
    for (QListWidgetItem* item : rest)
        ListBox1->addItem(item);
    RegistryKey menu;
    // Without a stored count the number in the box is left alone.
    if (menu.openKey(menuKey, false) && menu.valueExists(QStringLiteral("FrozenColCnt")))
        spFrozen->setValue(static_cast<int>(menu.readInteger(QStringLiteral("FrozenColCnt"))));
    refreshBold();
    UpdateMoveButtons();
}

int TArcProp::ApplyToGrid(DataGrid& grid) const {
    // Frozen columns are released before the moves and set again at the end, so the count applies
    // to the final order.
    grid.setFrozenColumns(0);
    for (int i = 0; i < ListBox1->count(); ++i) {
        const int c = ListBox1->item(i)->data(ColumnRole).toInt();
        // Goes from left to right: places 0 to i - 1 are already settled when column c is put at
        // i. The grid must be the one LoadColumns read, with the same columns, as c is an index
        // into it.
        grid.moveColumn(c, i);
        grid.setColumnVisible(c, ListBox1->item(i)->checkState() == Qt::Checked);
    }
    const int frozen = frozenCount();
    grid.setFrozenColumns(frozen);
    return frozen;
}

// Returns true after OK, with frozenCount set to the number applied. On cancel the grid and
// frozenCount are left unchanged. A negative count passed in is shown as 0, and extColumns is
// neither read nor written.
bool ShowArcGridSettings(DataGrid& grid, int& frozenCount, bool& extColumns, const QString& caption,
                         bool showLoadButton, bool showFrozenPanel) {
    Q_UNUSED(extColumns);
    TArcProp dialog(QApplication::activeWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.setLoadButtonVisible(showLoadButton);
    dialog.LoadColumns(grid);
    dialog.setFrozenCount(qMax(0, frozenCount));
    dialog.setFrozenPanelVisible(showFrozenPanel);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    frozenCount = dialog.ApplyToGrid(grid);
    return true;
}

#include "moc_TArcProp.cpp"
