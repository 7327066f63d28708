#pragma once

#include "operations/finance/MoneyOperFrame.h"
#include "operations/finance/model/FinFFFModel.h"

#include <memory>

/// The finance opening balance's frame over FinFFFModel: type, object, sum with its currency, comment.
class TfOperFin_FFF : public MoneyOperFrame {
    Q_OBJECT
public:
    explicit TfOperFin_FFF(QWidget* parent = nullptr);
    ~TfOperFin_FFF() override;

    void LoadOper(const TOperParamz& params) override;
    /// Read-only: the object panel and the sum line are disabled.
    void setReadOnly(bool on) override;
    void MarkUnlinkedObjects() override;
    void chooseObject();
    void applyObject(const TSelectedObj& obj);

    FinFFFModel& model() { return *m_model; }

protected:
    void showHeader() override;
    QWidget* control(const QString& name) const override;

private:
    QWidget* pnlObject = nullptr;
    QLabel* lblObject = nullptr;
    QLineEdit* edObject = nullptr;
    QToolButton* btnObject = nullptr;
    std::unique_ptr<FinFFFModel> m_model;
};
