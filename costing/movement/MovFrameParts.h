#pragma once

#include "costing/movement/model/MovRules.h"
#include "platform/data/Value.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QSplitter;
class QToolButton;
class QWidget;
class TfArc;
class TfObjList;
namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

// The parts of the movement frame (MovTreeFrame): its widgets' making, the tree's columns and look, the
// archive frame's set-up and the registry keys of its layouts.
namespace movframe {

QDateEdit* newDateEdit(QWidget* parent, const char* name);
QCheckBox* newCheckBox(QWidget* parent, const char* name, const QString& caption);
QToolButton* newButton(QWidget* parent, const char* name, const QString& caption);
/// A captioned box holding one widget with a thin margin, as the choice forms frame their object lists.
QGroupBox* newGroup(QWidget* parent, const char* name, const QString& caption, QWidget* content);

/// The kinds of objects the choice forms' lists hold, and how many a list may hold.
constexpr int KindWarehouse = 3;
constexpr int KindCounterparty = 5;
constexpr int KindCounterpartyGroup = 6;
constexpr int KindWare = 8;
constexpr int KindWarehouseGroup = 11;
constexpr int KindWareCategory = 15;
constexpr int ListLimit = 40;
/// The ids of one kind a list holds (Null when none or no list).
ravel::Value idsOf(const TfObjList* list, int kind);

/// The fields of the movement's quantities, which a host's display format reaches ("0.##").
QStringList figureFields(bool reserves);
/// The fields of the movement's money (sums and the average price): always shown as money.
QStringList moneyFields();
/// The bands and columns of a movement tree: the reserve band only on the one-warehouse frame. The tree
/// starts sorted by the closing sum, draws ware and category pictures and (one warehouse) red rows.
void buildColumns(ravel::TreeList& tree, const MovTreeFields& fields, bool reserves);
/// The archive frame below the tree: no date panel, no tool bars, editing hidden but for copying, the
/// buffer and (one warehouse) deleting and correcting; its grid's layout under RegKeyPath\fArc1\grdList1.
void setUpArchive(TfArc& arc, bool oneWarehouse);

/// The keys of the focused node: its ware, its category unless -1.
MovNodeKeys keysOf(const ravel::TreeList& tree, const ravel::TreeListNode* node, const MovTreeFields& fields);
/// Finds, shows and focuses the first node of the keys in depth-first order (collapsed branches too);
/// clears the focus when none matches. Answers the node found.
ravel::TreeListNode* locate(ravel::TreeList& tree, const MovNodeKeys& keys, const MovTreeFields& fields);

/// The tree's own layout under its key, and its height (the splitter's first pane) under the key of the
/// frame's form and class, when the frame sits on a form.
void loadLayout(ravel::TreeList& tree, QSplitter& splitter, const QWidget& frame, const QString& treeKey);
void saveLayout(const ravel::TreeList& tree, const QSplitter& splitter, const QWidget& frame,
                const QString& treeKey);

} // namespace movframe
