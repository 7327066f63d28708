#pragma once

#include "operations/finance/FinFFFModel.h"
#include "operations/finance/MoneyFrame.h"

#include <QWidget>
#include <memory>

class MoneyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TfCurSelector;

/// The finance opening balance's frame over FinFFFModel: type, object, sum with its currency, comment.
class TfOperFin_FFF : public QWidget, public MoneyFrame {
    Q_OBJECT
public:
    explicit TfOperFin_FFF(QWidget* parent = nullptr);
    ~TfOperFin_FFF() override;

    void LoadOper(const TOperParamz& params);
    int GetOperID() const override { return model->GetOperID(); }
    void StoreControls();
    bool CheckData();
    bool SaveWithConfirm() override;
    bool IsModified() override {
        syncEdits();
        return model->IsModified();
    }
    bool StoreOper() override { return model->StoreOper(); }
    ravel::ClientDataSet* operCDS() override { return &model->cdsOperFin; }
    void MarkUnlinkedObjects();
    void RefreshState();
    MoneyControls controls() const;
    void chooseObject();
    void applyObject(const TSelectedObj& obj);

    std::unique_ptr<FinFFFModel> model;
    QTabWidget* pages = nullptr;
    QWidget* pnlObject = nullptr;
    QWidget* pnlSum = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edCorrect = nullptr;
    QLabel* lblObject = nullptr;
    QLineEdit* edObject = nullptr;
    QToolButton* btnObject = nullptr;
    QLineEdit* edCounterparty = nullptr;
    QLineEdit* edBusiness = nullptr;
    MoneyEdit* edSum = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QPlainTextEdit* memComment = nullptr;
    QLineEdit* edCreator = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edChecker = nullptr;
    QLineEdit* edCheckDate = nullptr;

private:
    void showHeader();
    bool syncEdits();
    QWidget* control(const QString& name) const;

    bool m_showing = false;
};
