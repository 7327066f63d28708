#pragma once

#include "accounts/AccCardView.h"
#include "accounts/model/AccCardModel.h"
#include "core/TGridDate.h"
#include "core/model/TParamBlnc.h"

#include <QWidget>

/// "Расширенное движение по счетам": the movements of the listed accounts and account groups of one
/// business laid out by currency like the second account card, with the standard columns the user can hide
/// and reorder; a thin window over AccCardModel
/// over the listed accounts.
class TAccCard_adv_v2 : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aPrint = nullptr;
        QAction* aProp = nullptr;
        QAction* aExport = nullptr;
        QAction* aSettings = nullptr;
    };

    explicit TAccCard_adv_v2(QWidget* parent = nullptr);
    ~TAccCard_adv_v2() override;

    const Actions& actions() const { return m_actions; }
    AccCardModel& model() { return m_model; }
    TGridDate& columns() { return m_cols; }

    /// Puts the record's dates (those not Null) into the pickers, takes its business, its account and
    /// account group (or the list kept for that business) and loads the pickers' whole days.
    void Open(const TParamBlnc& params);
    /// Lays the last result out again; nothing is asked.
    void FillGrid();
    /// The operation of the grid row, nullptr for a row without one.
    const TAccCardOperDate* operationOfRow(int row) const;
    void saveLayout();
    /// The export title: the caption and the period.
    QString title() const;
    /// The print title: the caption, the listed accounts and groups, and the period.
    QString printTitle() const;

private:
    void Refresh();
    void RefreshClick();
    void BusinessChanged();
    void SetBusiness(const ravel::Value& business);
    void AddStdColumns();
    void OpenOperation();
    void UpdateSum();
    void Settings();
    static QString KeyPath();

    TfBsnSelector* fBsnSelector1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QComboBox* lcCur = nullptr;
    QToolButton* BitBtn3 = nullptr;
    TfObjList* fObjList1 = nullptr;
    ravel::StringGrid* sgCard = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnClose = nullptr;
    Actions m_actions;

    AccCardModel m_model;
    TGridDate m_cols;
    TParamBlnc FParams;
    QVector<TAccCardOperDate> m_opers; // by grid row; id_Oper -1 where a row holds none
    bool m_applying = false;           // the record's business is being set, not chosen
};

/// Checks right 2001, opens a new second extended card for the record's business, objects and period and
/// loads it.
void ShowAccCardAdvV2(const TParamBlnc& params);
