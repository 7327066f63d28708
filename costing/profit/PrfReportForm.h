#pragma once

#include "core/settings/KeptPlacement.h"
#include "costing/profit/model/PrfReportModel.h"

#include <QWidget>
#include <memory>

class TreeCommands;
class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class TfBsnSelector;
namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// The result of a business by counterparty or by ware as a banded tree: the period, an operation number,
/// "Только ненулевые", the business and "Перечитать" on top; drill-down into the operations behind a row,
/// the counterparty's settlements, the tree's commands. A view over PrfReportModel.
class PrfReportForm : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aBalance = nullptr; // "Взаиморасчеты", the counterparty report's only
        QAction* aDetail = nullptr;
    };

    ~PrfReportForm() override;

    const Actions& actions() const { return m_actions; }
    const TreeCommands& treeCommands() const { return *m_commands; }
    PrfReportModel& model() { return m_model; }
    /// Sets the parameters and reads (see PrfReportModel::load); then the first root is current and open
    /// one level.
    void LoadReport(const ravel::Value& business);
    /// The current node's identity, and the first node that matches it made current again.
    PrfReportModel::NodeIds GetFocusedIds() const;
    void LocateNode(const PrfReportModel::NodeIds& ids);
    /// "Перечитать": the report again for the business chosen, the current node kept.
    void Reread();
    /// What the popup menu offers for the current node, as it opens.
    void updateMenu();

protected:
    PrfReportForm(PrfReportModel::Kind kind, const QString& caption, const QString& componentName,
                  const QString& className, QWidget* parent);

private:
    void buildTree();
    void showDetail();
    void showBalance();
    void updateRecordActions();
    ravel::Value nodeValue(const ravel::TreeListNode* node, const QString& field) const;
    PrfPeriod period() const;
    QString onlyNotZeroKey() const;
    QString layoutKey() const;

    PrfReportModel m_model;
    QString m_componentName;
    QString m_className;
    Actions m_actions;
    QDateEdit* dtFrom = nullptr;
    QCheckBox* cbFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QLineEdit* ceOper = nullptr;
    QCheckBox* cbOnlyNotZerro = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QPushButton* btnReread = nullptr;
    ravel::TreeList* dxDBTreeList1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnClose = nullptr;
    TreeCommands* m_commands = nullptr;
    std::unique_ptr<KeptPlacement> m_placement;
};
