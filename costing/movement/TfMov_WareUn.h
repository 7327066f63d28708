#pragma once

#include "costing/movement/MovTreeFrame.h"
#include "costing/movement/model/MovWareUnModel.h"

/// The goods movement over the objects its owner lists (warehouses, counterparties or one counterparty):
/// a tree of categories and wares, and below it the focused ware's operations over the same objects. A
/// view over MovWareUnModel; the owner sets it up and enables its refresh.
class TfMov_WareUn : public MovTreeFrame {
    Q_OBJECT
public:
    explicit TfMov_WareUn(QWidget* parent = nullptr);
    ~TfMov_WareUn() override;

    MovWareUnModel& model() { return m_model; }

    /// Closes everything and keeps the mode, business and lists; reads nothing.
    void InitMovWareUn(int mode, const ravel::Value& business, const MovWareUnModel::Lists& lists);
    void LoadMovWareUn();
    /// The refresh button: the tree again with the focused row kept and its operations read at once.
    void BitBtn2Click();
    void SetRefreshEnabled(bool enabled);
    bool RefreshEnabled() const;
    /// Routes the refresh button to the owner, which may check its lists first.
    void SetRefreshHandler(std::function<void()> handler) { m_refresh = std::move(handler); }
    /// Hides the bands of the opening and closing state.
    void HideStateBands();

protected:
    ravel::Value searchBusiness() const override { return m_model.business(); }
    void periodShown(const QDate& from, const QDate& to) override { m_model.setPeriod(from, to); }

private:
    void rowChanged(ravel::TreeListNode* node);

    MovWareUnModel m_model;
    std::function<void()> m_refresh;
};
