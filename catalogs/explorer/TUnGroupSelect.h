#pragma once

#include <QDialog>

class QPushButton;
class TfGroupTree;

/// "Выбор группы": the group tree of accounts (10), warehouses (11), manufactures (12) or representatives
/// (13); OK is enabled while a group is selected and, in the account tree, not the excluded one.
class TUnGroupSelect : public QDialog {
    Q_OBJECT
public:
    explicit TUnGroupSelect(quint8 kind, QWidget* parent = nullptr);

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    /// The tree of the kind; nullptr for a kind outside 10..13.
    TfGroupTree* tree = nullptr;
    quint8 kind() const { return m_kind; }

    void treeChanged();

private:
    quint8 m_kind;
};
