#pragma once

#include "core/model/TParamBlnc.h"
#include "costing/movement/MovTreeFrame.h"
#include "costing/movement/model/MovGoodsModel.h"
#include "platform/ui/WindowMessage.h"

/// The goods movement of one warehouse over a period: a tree of categories and wares with their states,
/// movement and reserves, and below it the focused ware's operations in an archive frame. A view over
/// MovGoodsModel; it keeps the user's row across reloads and reloads itself on WM_SAVED.
class TfMov_Goods : public ravel::WindowMessageTarget<MovTreeFrame> {
    Q_OBJECT
public:
    /// The commands this frame adds to the movement frame's.
    struct GoodsActions {
        QAction* aReVal = nullptr;
    };

    explicit TfMov_Goods(QWidget* parent = nullptr);
    ~TfMov_Goods() override;

    const GoodsActions& goodsActions() const { return m_goodsActions; }
    MovGoodsModel& model() { return m_model; }

    /// The record's dates (those given), then the load, then the record's ware focused; no operations are
    /// read for the rows passed on the way.
    void InitMovGoods(const TParamBlnc& params, bool showEmpty);
    void LoadMovGoods(const ravel::Value& warehouse, const ravel::Value& business, bool showEmpty);
    /// The refresh button: the tree again with the focused row kept.
    void Refresh();
    void UpdateTreeCommands() override;

protected:
    void windowMessage(ravel::WindowMessage& message) override;
    ravel::Value searchBusiness() const override { return m_model.business(); }
    void periodShown(const QDate& from, const QDate& to) override { m_model.setPeriod(from, to); }

private:
    void rowChanged(ravel::TreeListNode* node);
    void filterClicked();
    void revaluate();

    MovGoodsModel m_model;
    GoodsActions m_goodsActions;
    bool m_rowEvents = true;
};
