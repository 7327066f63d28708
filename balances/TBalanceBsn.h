#pragma once

#include "balances/model/BalanceBsnModel.h"

#include <QWidget>

class MomentPicker;
class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TfBsnSelector;
namespace ravel {
class NumberSpinBox;
class TreeList;
class TreeListNode;
} // namespace ravel

/// The business balance ("Баланс") or, in mode -1, the state of counterparties ("Состояния
/// контрагентов"): the articles of "dsBal_v2" as a tree down to the objects behind them, the period
/// closing, the details of an article, the cards of a row's object, search, print and export. A thin
/// window over BalanceBsnModel.
class TBalanceBsn : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aClosePeriod = nullptr;
        QAction* aDetail = nullptr;        // "Детализация", production form
        QAction* aArticleDetail = nullptr; // "Детализация статьи", financial form
        QAction* aAccCard = nullptr;
        QAction* aAccGroupCard = nullptr;
        QAction* aSettlements = nullptr;
        QAction* aSettleDebt = nullptr; // "Зачесть долг": the settling wizard on the row's counterparty
        QAction* aOffPayment = nullptr; // "Зачесть платежи теми же днями": the same in payment-offset mode
        QAction* aMovWH = nullptr;
        QAction* aToRoot = nullptr;
        QAction* aFromRoot = nullptr;
        QAction* aExpandBranch = nullptr;
        QAction* aCollapseBranch = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
        QAction* aExportBranch = nullptr;
        QAction* aPreview = nullptr;
        QAction* aExcel = nullptr;
        QAction* aPrecise = nullptr; // Ctrl+Shift+F1
    };

    explicit TBalanceBsn(QWidget* parent = nullptr);
    ~TBalanceBsn() override;

    const Actions& actions() const { return m_actions; }
    BalanceBsnModel& model() { return m_model; }

    /// The one entry of loading, reloading and closing (closePeriod: the closing is executed, nothing read).
    void LoadBalance(const ravel::Value& business, const ravel::Value& moment, bool closePeriod, int mode);
    void Reload();
    ravel::Value GetDateTo() const;
    ravel::Value GetDateFrom() const;
    void SetDateTo(const ravel::Value& moment);
    /// Seeks the text in the rows' names from the selected row on (FindByName).
    void FindByName(const QString& text);
    /// The focused row, a default row without one.
    BalanceRow currentRow() const;
    /// The row a tree node stands for.
    BalanceRow rowOf(const ravel::TreeListNode* node) const;
    QString printTitle() const;

private:
    void buildActions();
    void setupForMode();
    void updateActions();
    void applyChangeColumns();
    void showCurrencyColumns();
    void reloadAndRelocate();
    void closePeriod();
    void setShowInRoot(bool onTop);
    void openDetail();
    void openArticleDetail();
    void openAccCard();
    void openAccGroupCard();
    void openSettlements();
    void openSettling(bool offPayment);
    void openMovWH();
    void preview();
    bool financial() const;

    TfBsnSelector* fBsnSelector = nullptr;
    QLabel* lbForm = nullptr;
    QComboBox* cbForm = nullptr;
    MomentPicker* dpFrom = nullptr;
    MomentPicker* dpTo = nullptr;
    QHBoxLayout* m_firstRow = nullptr;
    QHBoxLayout* m_secondRow = nullptr;
    QPushButton* btnReload = nullptr;
    QPushButton* btnClosePeriod = nullptr;
    QCheckBox* cbDeltaz = nullptr;
    QCheckBox* cbCurRez = nullptr;
    ravel::NumberSpinBox* edMinCA = nullptr;
    QLineEdit* edFind = nullptr;
    QLabel* lbInfo = nullptr;
    ravel::TreeList* dxDBTreeList1 = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* pmTree = nullptr;
    Actions m_actions;

    BalanceBsnModel m_model;
    bool m_applying = false;   // the window sets the chooser itself
    bool m_closeArmed = false; // no as-of change since the rows were read
    bool m_precise = false;    // "Сумма" with six decimals
    bool m_loadedFinancial = false;
};

/// Checks right 6 (mode -1) or 15, opens a balance window and loads it; the settings' default business
/// stands in for a business the caller did not give.
void ShowBalanceBsn(const ravel::Value& business, const ravel::Value& moment, int mode);
