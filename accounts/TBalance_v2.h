#pragma once

#include "accounts/AccCardView.h"
#include "accounts/model/AccCardModel.h"
#include "core/TGridDate.h"
#include "core/model/TParamBlnc.h"

#include <QWidget>

class QCheckBox;
class QLabel;

/// "Расчет с контрагентом", the second version: the settlements with one counterparty in all currencies
/// at once, a pair of columns per currency, the opening and closing states and the columns the user chose
/// for the counterparty's business; a thin window over AccCardModel of a counterparty.
class TBalance_v2 : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aPrint = nullptr;
        QAction* aProp = nullptr;
        QAction* aExport = nullptr;
        QAction* aSettings = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
    };

    explicit TBalance_v2(QWidget* parent = nullptr);
    ~TBalance_v2() override;

    const Actions& actions() const { return m_actions; }
    AccCardModel& model() { return m_model; }
    TGridDate& columns() { return m_cols; }

    /// Puts the record's dates (those not Null) into the pickers and loads the pickers' whole days.
    void Open(const TParamBlnc& params);
    /// Reads the settlements for the record's counterparty and period.
    void Load(const TParamBlnc& params);
    /// Lays the last result out again (after "Настройка"); nothing is asked.
    void FillGrid();
    /// The operation of the grid row, nullptr for a row without one.
    const TAccCardOperDate* operationOfRow(int row) const;
    /// Puts the period of a date-menu item into the pickers.
    void applyDateItem(int item);
    /// Stores the column layout under its business, unless the columns were just reset by a business change.
    void saveLayout();
    /// The title of the export and of the printed pages: the counterparty and the period.
    QString title() const;

private:
    void SetBusiness(const ravel::Value& business);
    void AddStdColumns();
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
    QToolButton* btnDate = nullptr;
    QCheckBox* cbGrp = nullptr;
    ravel::StringGrid* sgCard = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnClose = nullptr;
    Actions m_actions;

    AccCardModel m_model;
    TGridDate m_cols;
    TParamBlnc FParams;
    QVector<TAccCardOperDate> m_opers; // by grid row; id_Oper -1 where a row holds none
};

/// Checks right 2002, opens a new window for the record's counterparty and period and loads it; an error
/// while it opens is shown and leaves no window.
void ShowBalance_v2(const TParamBlnc& params);
