#pragma once

#include "core/model/TLBItem.h"

#include <QVector>
#include <QWidget>

class QListWidget;
class QToolButton;

/// The pair of list boxes "all" and "selected" with which a detail form edits a membership. Each line holds
/// the index of its item in the collection as text and is drawn as the item's name; an item is in exactly
/// one of the two boxes.
class TListPair : public QWidget {
    Q_OBJECT
public:
    explicit TListPair(QWidget* parent = nullptr);
    ~TListPair() override;

    /// The members go to the selected box; the candidates whose id is not a member to the "all" box.
    void Load(const QVector<TLBItem>& members, const QVector<TLBItem>& candidates);
    const QVector<TLBItem>& items() const { return m_items; }
    /// The item a line stands for.
    const TLBItem& itemOf(int line, const QListWidget* box) const;
    /// The ids of the selected box in its order: a comma first and after every id (",3,7,"; "," for none).
    QString SelectedIdText() const;
    /// The buttons are enabled exactly when their source box is not empty.
    void UpdateButtons();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* AFListBox = nullptr;    // all
    QListWidget* SFListBox = nullptr;    // selected
    QToolButton* btnAdd = nullptr;       // ">"
    QToolButton* btnRemove = nullptr;    // "<"
    QToolButton* btnAddAll = nullptr;    // ">>"
    QToolButton* btnRemoveAll = nullptr; // "<<"

    QVector<TLBItem> m_items;
};

/// Walks the source from its last line to its first, appending every selected line to the target and deleting
/// it; the line then at that position becomes selected. With nothing moved, the last line is selected.
/// Moved lines therefore arrive in reverse order.
void MoveSelectedItems(QListWidget* source, QListWidget* target);
/// Appends every line of the source to the target, last line first.
void MoveAllItems(QListWidget* source, QListWidget* target);
/// The drop handler: lines dragged from a list box move into target as MoveSelectedItems moves them.
void MoveDroppedItems(QListWidget* target, QObject* source);
