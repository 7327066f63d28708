#pragma once

#include "operations/finance/MoneyMenuFrame.h"
#include "operations/finance/OffsetModel.h"

#include <QWidget>
#include <memory>

class MoneyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TfBJByOper;
class TfCurSelector;
class TfExtDataVal;

/// The offset's frame over OffsetModel: representative, type, sum with its currency and the sum from the
/// counterparty's debt, distributions, documents, comment, extra data and budget lines.
class TfOperOffset : public QWidget, public MoneyMenuFrame {
    Q_OBJECT
public:
    explicit TfOperOffset(QWidget* parent = nullptr);
    ~TfOperOffset() override;

    void LoadOper(const TOperParamz& params) override;
    int GetOperID() const override { return model->GetOperID(); }
    void StoreControls() override;
    bool CheckData();
    bool SaveWithConfirm() override;
    bool IsModified() override;
    bool StoreOper() override { return model->StoreOper(); }
    ravel::ClientDataSet* operCDS() override { return &model->cdsOperFin; }
    const MoneyOperModel& moneyModel() const override { return *model; }
    TfExtDataVal* extData() const override { return fExtDataVal1; }
    void MarkUnlinkedObjects();
    void RefreshState();
    MoneyControls controls() const;
    void setReadOnly(bool on) override;

    void chooseRepr();
    void applyRepr(const TSelectedObj& obj);
    void SumFromDebt();
    void enterSum();
    void pasteSum();
    void addDistribution(bool formal);
    void pasteDocText(int which);

    TfExtDataVal* fExtDataVal1 = nullptr;
    TfBJByOper* fBJByOper1 = nullptr;
    std::unique_ptr<OffsetModel> model;
    QTabWidget* pages = nullptr;
    QWidget* pnlRepr = nullptr;
    QWidget* pnlSum = nullptr;
    QLabel* lblRepr = nullptr;
    QLineEdit* edRepr = nullptr;
    QToolButton* btnRepr = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edCounterparty = nullptr;
    QLineEdit* edCorrect = nullptr;
    QLineEdit* edBusiness = nullptr;
    MoneyEdit* edSum = nullptr;
    QToolButton* btnSumFromDebt = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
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
    bool syncEdits();
    void showCheck(const ModelCheck& check);
    QWidget* control(const QString& name) const;

    bool m_showing = false;
};
