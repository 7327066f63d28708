#pragma once

#include "operations/ware/WareFrameParts.h"
#include "operations/ware/model/OperWareFFFModel.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfCurSelector;
class TfOperOldData;
namespace ravel {
class ActionColumn;
class DataGrid;
} // namespace ravel

/// The frame of the ware opening balance: the warehouse, the lines, the comment and the currency over
/// OperWareFFFModel.
class TfOperWare_FFF : public QWidget {
    Q_OBJECT
public:
    explicit TfOperWare_FFF(QWidget* parent = nullptr);
    ~TfOperWare_FFF() override;

    OperWareFFFModel& model() { return m_model; }
    const OperWareFFFModel& model() const { return m_model; }
    /// The object selector (warehouses over the businesses of a right, or wares of a business).
    using ObjectPicker = WareFrame::ObjectPicker;
    ObjectPicker pickObject;

    void LoadOper(const TOperParamz& params);
    bool SaveWithConfirm();
    int GetOperID() const { return m_model.GetOperID(); }
    /// The warehouse's chooser takes the focus (a refusal of the visa points at it).
    void focusWarehouse();

    /// The commands of the lines, each named as its object.
    struct Actions {
        QAction* aAddWare = nullptr;
        QAction* aDelWare = nullptr;
        QAction* aSumm = nullptr;
        QAction* aClearWare = nullptr;
    };
    const Actions& actions() const { return m_actions; }

private:
    void BitBtn4Click();
    void SelectWare(bool replace);
    void ChangeMeasure();
    void EnterWareSum();
    void aDelWareExecute();
    void aClearWareExecute();

    void refresh();
    void showCheck(const ModelCheck& c);
    QString layoutKey() const;

    QTabWidget* PageControl1 = nullptr;
    TfOperOldData* fOperOldData1 = nullptr;
    QComboBox* cbOperTypeIn = nullptr;
    QLabel* lblSrc = nullptr;
    QLineEdit* edSrcName = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QLineEdit* edBusinessName = nullptr;
    QLineEdit* edCAName = nullptr;
    QLineEdit* edCorrect = nullptr;
    ravel::DataGrid* DBGridEh1 = nullptr;
    ravel::ActionColumn* tbWare = nullptr;
    QPlainTextEdit* mmComment = nullptr;
    QWidget* P1 = nullptr;
    QWidget* P4 = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;

    OperWareFFFModel m_model;
    Actions m_actions;
    bool m_syncing = false;
};
