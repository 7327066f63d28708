#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class TfBJTree;

/// "Выбор группы": a budget tree from which the user picks a section (mode 0) or an item (other modes).
class TBJTreeSel : public QDialog {
    Q_OBJECT
public:
    explicit TBJTreeSel(QWidget* parent = nullptr);

    TfBJTree& tree() const { return *fBJTree1; }
    void Setup(const ravel::Value& node, int mode, qint64 budget, const ravel::Value& side,
               const ravel::Value& business, bool showDetach);
    bool detached() const { return m_detached; }

private:
    void confirm();

    TfBJTree* fBJTree1 = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    int m_mode = 0;
    bool m_detached = false;
};

/// Picks a node of the budget: node on entry as the tree's focus id (above 0 a section, -1 nothing, else
/// minus a line id); on "OK" the section's id (mode 0) or the item's, and its name; on "Отцепить" Null and
/// an empty name. False when cancelled.
bool SelectBJTreeNode(ravel::Value& node, QString& name, qint64 budget, const ravel::Value& side,
                      const ravel::Value& business, bool showDetach, int mode);
