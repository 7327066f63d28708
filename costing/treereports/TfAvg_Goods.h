#pragma once

#include "core/export/TreeCommands.h"
#include "costing/treereports/model/TreeRptModel.h"

#include <QWidget>
#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// The average stock report as a frame: the period, refresh and the ware finder, the tree of categories
/// and wares with their average quantity and value, revaluation of a ware, preview and export.
class TfAvg_Goods : public QWidget {
    Q_OBJECT
public:
    struct Actions : TreeCommands::Actions {
        QAction* aReVal = nullptr;
    };
    /// What the host chose: the business and the lists; the frame adds its period.
    using RequestFn = std::function<TreeRptRequest()>;
    /// Asked when refresh finds no business: the host shows where to choose one.
    using NoBusinessFn = std::function<void()>;

    explicit TfAvg_Goods(QWidget* parent = nullptr);
    ~TfAvg_Goods() override;

    const Actions& actions() const { return m_actions; }
    TreeRptModel& model() { return m_model; }
    void SetHost(RequestFn request, NoBusinessFn noBusiness);
    /// The business the ware finder looks in.
    void SetFinderBusiness(const ravel::Value& business) { m_finderBusiness = business; }
    /// Refresh: the report for the host's choice, or the message that no business is chosen.
    void Refresh();
    /// Selects the first row, depth first, of the ware or the category (-13: none).
    void LocateRow(qint64 ware, qint64 category);

private:
    void updateTreeCommands();
    void findWare();
    void revalue();
    QString layoutKey() const;

    TreeRptModel m_model;
    TreeCommands* m_commands = nullptr;
    Actions m_actions;
    RequestFn m_request;
    NoBusinessFn m_noBusiness;
    ravel::Value m_finderBusiness;
    QToolBar* ToolBar1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnFind = nullptr;
    QLabel* lbInfo = nullptr;
    ravel::TreeList* dxDBTreeList1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
};
