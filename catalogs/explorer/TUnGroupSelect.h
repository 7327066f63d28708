#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class TfGroupTree;

/// "Выбор группы": the group tree of accounts (10), warehouses (11), manufactures (12) or representatives
/// (13); OK is enabled while a group is selected and, in the account tree, not the excluded one.
class TUnGroupSelect : public QDialog {
    Q_OBJECT
public:
    explicit TUnGroupSelect(quint8 kind, QWidget* parent = nullptr);

    quint8 kind() const { return m_kind; }
    /// The tree on the group, with the fixed nodes asked for; excludedGroup counts in the account tree only.
    void start(const ravel::Value& group, const ravel::Value& bsn, bool showFullList, bool showNoGroup,
               int excludedGroup);
    /// The selected group and its name; group 0 and no name for a kind without a tree.
    void takeChoice(ravel::Value& group, QString& name) const;

    void treeChanged();

private:
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    /// The tree of the kind; nullptr for a kind outside 10..13.
    TfGroupTree* tree = nullptr;
    quint8 m_kind;
};
