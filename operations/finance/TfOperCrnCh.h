#pragma once

#include "operations/finance/MoneyFrame.h"
#include "operations/finance/model/CrnChModel.h"

#include <QWidget>
#include <memory>

class MoneyEdit;
class OperBudgetLinesModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TfBJByOper;
class TfCurSelector;
class TfExtDataVal;

/// The rate difference's frame over CrnChModel: the figures read-only, the comment, extra data and budget
/// lines editable.
class TfOperCrnCh : public QWidget, public MoneyFrame {
    Q_OBJECT
public:
    explicit TfOperCrnCh(QWidget* parent = nullptr);
    ~TfOperCrnCh() override;

    void LoadOper(const TOperParamz& params);
    int GetOperID() const override { return m_model->GetOperID(); }
    /// The comment into the header.
    void StoreControls();
    bool SaveWithConfirm() override;
    bool IsModified() override {
        StoreControls();
        return m_model->IsModified();
    }
    void markLoaded() override {
        StoreControls();
        m_model->markLoaded();
    }
    bool untouched() override {
        StoreControls();
        return m_model->untouched();
    }
    ravel::ClientDataSet* operCDS() override { return &m_model->cdsOperFin; }
    void RefreshState();
    /// The budget lines of the operation, the one thing besides the comment it lets change.
    OperBudgetLinesModel& budgetLines();

    CrnChModel& model() { return *m_model; }

private:
    TfExtDataVal* fExtDataVal1 = nullptr;
    TfBJByOper* fBJByOper1 = nullptr;
    QTabWidget* pages = nullptr;
    QWidget* pnlHeader = nullptr;
    QWidget* pnlSum = nullptr;
    QWidget* pnlDistrib = nullptr;
    QComboBox* cbType = nullptr;
    QLabel* lblObject = nullptr;
    QLineEdit* edObject = nullptr;
    QLineEdit* edBusiness = nullptr;
    MoneyEdit* edSum = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QPlainTextEdit* memComment = nullptr;
    QLineEdit* edDateLocal = nullptr;
    std::unique_ptr<CrnChModel> m_model;
};
