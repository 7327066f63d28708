#pragma once

#include "operations/finance/FinOperModel.h"
#include "operations/finance/MoneyMenuFrame.h"

#include <QWidget>
#include <memory>

class MoneyEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TfBJByOper;
class TfCurSelector;
class TfExtDataVal;

/// The finance operation's frame: the header controls over FinOperModel, the extra data and budget lines,
/// and the page of generated operations. The rules are the model's; the frame copies values in and out,
/// shows the model's messages and focuses.
class TfOperFin : public QWidget, public MoneyMenuFrame {
    Q_OBJECT
public:
    explicit TfOperFin(QWidget* parent = nullptr);
    ~TfOperFin() override;

    void LoadOper(const TOperParamz& params) override;
    int GetOperID() const override { return model->GetOperID(); }
    /// The controls into the header (before every check, confirmation, print and store).
    void StoreControls() override;
    bool CheckData();
    /// The checks, then the change confirmation; the question is skipped for an editor not shown.
    bool SaveWithConfirm() override;
    /// Edits not yet in the header count.
    bool IsModified() override {
        syncEdits();
        return model->IsModified();
    }
    bool StoreOper() override { return model->StoreOper(); }
    ravel::ClientDataSet* operCDS() override { return &model->cdsOperFin; }
    const MoneyOperModel& moneyModel() const override { return *model; }
    TfExtDataVal* extData() const override { return fExtDataVal1; }
    bool CheckAmount(double& balance);
    /// Read-only: the header panel, the sum line, the offset group and the nature are disabled.
    void setReadOnly(bool on) override;
    void MarkUnlinkedObjects();
    void RefreshState();
    MoneyControls controls() const;
    /// Focuses the control a model check named.
    void focusControl(const QString& name);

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
    void addDistribution(bool formal);
    void pasteDocText(int which);

    TfExtDataVal* fExtDataVal1 = nullptr;
    TfBJByOper* fBJByOper1 = nullptr;
    std::unique_ptr<FinOperModel> model;

    QTabWidget* pages = nullptr;
    QComboBox* cbType = nullptr;
    QCheckBox* chkVatIn = nullptr;
    QLineEdit* edCorrect = nullptr;
    QLabel* lblAccount = nullptr;
    QLineEdit* edAccount = nullptr;
    QToolButton* btnAccount = nullptr;
    QLabel* lblRecipient = nullptr;
    QLineEdit* edRecipient = nullptr;
    QToolButton* btnRecipient = nullptr;
    QLineEdit* edCounterparty = nullptr;
    QLineEdit* edBusiness = nullptr;
    QWidget* pnlHeader = nullptr;
    QWidget* pnlSum = nullptr;
    MoneyEdit* edSum = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QGroupBox* grpOffset = nullptr;
    QCheckBox* chkOtherCurrency = nullptr;
    QWidget* pnlOffset = nullptr;
    MoneyEdit* edSysSum = nullptr;
    TfCurSelector* fCurSelector2 = nullptr;
    QComboBox* cbKoeff = nullptr;
    QComboBox* cbFormal = nullptr;
    QComboBox* cbFunc = nullptr;
    QToolButton* btnAddFormal = nullptr;
    QToolButton* btnAddFunc = nullptr;
    QLineEdit* edPayBasic = nullptr;
    QLineEdit* edPayAssignment = nullptr;
    QLineEdit* edContract = nullptr;
    QPlainTextEdit* memComment = nullptr;
    QLineEdit* edCreator = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edChecker = nullptr;
    QLineEdit* edCheckDate = nullptr;
    QPushButton* btnShowGenerated = nullptr;

private:
    void showHeader();
    void fillDistributions();
    /// Edited texts and sums into the header; false (with the message shown) for a sum that is no number.
    bool syncEdits();
    void applyOtherCurrency();
    void showCheck(const ModelCheck& check);
    QWidget* control(const QString& name) const;

    bool m_showing = false;
};
