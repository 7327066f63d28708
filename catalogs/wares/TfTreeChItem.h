#pragma once

#include "platform/data/Value.h"

#include <QPointer>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

/// A flat list of the children of one node of another tree; the items share the source nodes' data.
class TfTreeChItem : public QWidget {
    Q_OBJECT
public:
    explicit TfTreeChItem(QWidget* parent = nullptr);

    /// Lists the node's children; nullptr leaves the list empty.
    void ShowChildren(QTreeWidgetItem* node);
    QString GetSelText() const;
    /// The category id of the selected item, an empty text when it is not a category.
    ravel::Value GetSelID() const;
    ravel::Value GetItemID(int index) const;
    int childCount() const;
    bool hasSelection() const;
    /// Selects the double-clicked child in the source tree, which then runs its change handling.
    void tvChildDblClick();

Q_SIGNALS:
    /// The selected child changed; selected tells whether one is.
    void selectionChanged(bool selected);

private:
    QTreeWidget* tvChild = nullptr;
    QPointer<QTreeWidget> m_source;
};
