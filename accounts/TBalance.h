#pragma once

#include "accounts/AccCardView.h"
#include "accounts/model/ACardModel.h"
#include "core/model/TParamBlnc.h"

#include <QWidget>

class QCheckBox;
class QLabel;

/// "Расчет с контрагентом", the first version: the server's rows of the settlements with one counterparty
/// over a period, the outgoing side with its cost and profit left of the balance and the incoming side
/// right of it, the server's text rows between them; a thin window over ACardModel of a counterparty.
class TBalance : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aPrint = nullptr;
        QAction* aProp = nullptr;
        QAction* aExport = nullptr;
        QAction* aExportClient = nullptr;
        QAction* aSettings = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
    };

    explicit TBalance(QWidget* parent = nullptr);
    ~TBalance() override;

    const Actions& actions() const { return m_actions; }
    ACardModel& model() { return m_model; }

    /// Puts the record's dates (those not Null) into the pickers and loads the pickers' whole days.
    void Open(const TParamBlnc& params);
    /// Reads the settlements for the record's counterparty and period.
    void Load(const TParamBlnc& params);
    /// The operation of the grid row, nullptr for a row without one.
    const TAccCardOperDate* operationOfRow(int row) const;

private:
    void FillGrid();
    void SetBusiness(const ravel::Value& business);
    void FillDocList();
    ravel::Value GetDocValue() const;
    void SelectDoc(const ravel::Value& value);
    void SetCell(int col, int row, int style, const QString& text);
    void ChooseCounterparty();
    void Refresh();
    void OpenOperation();
    void Settings();

    QLineEdit* edObjName = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QComboBox* lcCur = nullptr;
    QLabel* lbCrn = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QComboBox* cbDoc = nullptr;
    QCheckBox* cbGrp = nullptr;
    ravel::StringGrid* sgCard = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnClose = nullptr;
    Actions m_actions;

    ACardModel m_model;
    TParamBlnc FParams;
    QVector<TAccCardOperDate> m_opers; // by grid row
};

/// Checks right 2002, opens a new window for the record's counterparty and period and loads it; an error
/// while it opens is shown and leaves no window.
void ShowBalance(const TParamBlnc& params);
