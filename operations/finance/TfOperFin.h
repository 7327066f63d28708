#pragma once

#include "operations/finance/MoneyOperFrame.h"
#include "operations/finance/model/FinOperModel.h"

#include <memory>

class OperBudgetLinesModel;
class QCheckBox;
class QGroupBox;

/// The finance operation's frame: the header controls over FinOperModel, the extra data and budget lines,
/// and the page of generated operations. The rules are the model's; the frame copies values in and out,
/// shows the model's messages and focuses.
class TfOperFin : public MoneyOperFrame {
    Q_OBJECT
public:
    explicit TfOperFin(QWidget* parent = nullptr);
    ~TfOperFin() override;

    void LoadOper(const TOperParamz& params) override;
    bool CheckAmount(double& balance);
    /// Read-only: the header panel, the sum line, the offset group and the nature are disabled.
    void setReadOnly(bool on) override;
    void MarkUnlinkedObjects() override;
    MoneyControls controls() const override;
    /// The budget lines of the operation.
    OperBudgetLinesModel& budgetLines();

    // Handlers the buttons run (public for the window's menu and the tests).
    /// The choosers, then apply*.
    void chooseAccount();
    void chooseRecipient();
    /// What a chooser answered goes into the header and the controls.
    void applyAccount(const TSelectedObj& obj);
    void applyRecipient(const TSelectedObj& obj);
    void ConvertSums(int direction);
    void enterSum(bool offset);
    void pasteSum(bool offset);

    FinOperModel& model() { return *m_model; }

protected:
    void showHeader() override;
    bool syncEdits() override;
    QWidget* control(const QString& name) const override;
    ModelCheck distributionAllowed() const override;

private:
    void applyOtherCurrency();

    QCheckBox* chkVatIn = nullptr;
    QLabel* lblAccount = nullptr;
    QLineEdit* edAccount = nullptr;
    QToolButton* btnAccount = nullptr;
    QLabel* lblRecipient = nullptr;
    QLineEdit* edRecipient = nullptr;
    QToolButton* btnRecipient = nullptr;
    QWidget* pnlHeader = nullptr;
    QGroupBox* grpOffset = nullptr;
    QCheckBox* chkOtherCurrency = nullptr;
    QWidget* pnlOffset = nullptr;
    MoneyEdit* edSysSum = nullptr;
    TfCurSelector* fCurSelector2 = nullptr;
    QComboBox* cbKoeff = nullptr;
    std::unique_ptr<FinOperModel> m_model;
};
