#pragma once

#include "operations/finance/MoneyOperFrame.h"
#include "operations/finance/model/OffsetModel.h"

#include <memory>

/// The offset's frame over OffsetModel: representative, type, sum with its currency and the sum from the
/// counterparty's debt, distributions, documents, comment, extra data and budget lines.
class TfOperOffset : public MoneyOperFrame {
    Q_OBJECT
public:
    explicit TfOperOffset(QWidget* parent = nullptr);
    ~TfOperOffset() override;

    void LoadOper(const TOperParamz& params) override;
    void MarkUnlinkedObjects() override;
    void setReadOnly(bool on) override;

    void chooseRepr();
    void applyRepr(const TSelectedObj& obj);
    void SumFromDebt();
    void enterSum();
    void pasteSum();

    OffsetModel& model() { return *m_model; }

protected:
    void showHeader() override;
    QWidget* control(const QString& name) const override;
    ModelCheck distributionAllowed() const override;

private:
    QWidget* pnlRepr = nullptr;
    QLabel* lblRepr = nullptr;
    QLineEdit* edRepr = nullptr;
    QToolButton* btnRepr = nullptr;
    QToolButton* btnSumFromDebt = nullptr;
    std::unique_ptr<OffsetModel> m_model;
};
