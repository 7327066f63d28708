#pragma once

#include "accounts/AccCardView.h"
#include "accounts/model/AccCardModel.h"
#include "core/TGridDate.h"
#include "core/model/TParamBlnc.h"

#include <QDate>
#include <QWidget>

/// "Карточка счета": the movements of one account over a period, a pair of columns per currency, the
/// opening and closing states and the columns the user chose; a thin window over AccCardModel.
class TAccCard_v2 : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aPrint = nullptr;
        QAction* aProp = nullptr;
        QAction* aExport = nullptr;
        QAction* aSettings = nullptr;
    };

    explicit TAccCard_v2(QWidget* parent = nullptr);
    ~TAccCard_v2() override;

    const Actions& actions() const { return m_actions; }
    AccCardModel& model() { return m_model; }
    TGridDate& columns() { return m_cols; }

    /// Puts the record's dates (those not Null) into the pickers and loads the pickers' whole days.
    void Open(const TParamBlnc& params);
    /// Reads the account's result for the record's account and period.
    void Load(const TParamBlnc& params);
    /// Lays the last result out again (after "Настройка"); nothing is asked.
    void FillGrid();
    /// The operation of the grid row, nullptr for a row without one.
    const TAccCardOperDate* operationOfRow(int row) const;
    /// Puts the period of a date-menu item into the pickers.
    void applyDateItem(int item);
    /// Stores the column layout under its business, unless the columns were just reset by a business change.
    void saveLayout();
    QString title() const;

private:
    void SetBusiness(const ravel::Value& business);
    void AddStdColumns();
    void AddFooter(int& row);
    void SetCell(int col, int row, int style, const QString& text);
    void ChooseAccount();
    void Refresh();
    void OpenOperation();
    void UpdateSum();
    void Settings();
    void Export();

    QLineEdit* edObjName = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QComboBox* lcCur = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QToolButton* btnDate = nullptr;
    ravel::StringGrid* sgCard = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnClose = nullptr;
    Actions m_actions;

    AccCardModel m_model;
    TGridDate m_cols;
    TParamBlnc FParams;
    QVector<TAccCardOperDate> m_opers; // by grid row; id_Oper -1 where a row holds none
};

/// Checks right 2001, opens a new card for the record's account and period and loads it.
void ShowAccCard_v2(const TParamBlnc& params);
