#pragma once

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
class TfOperOffset : public QWidget {
    Q_OBJECT
public:
    explicit TfOperOffset(QWidget* parent = nullptr);
    ~TfOperOffset() override;

    void LoadOper(const TOperParamz& params);
    int GetOperID() const { return model->GetOperID(); }
    void StoreControls();
    bool CheckData();
    bool SaveWithConfirm();
    bool IsModified();
    bool StoreOper() { return model->StoreOper(); }
    void MarkUnlinkedObjects();
    void RefreshState();
    MoneyControls controls() const;
    void setReadOnly(bool on);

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
