#pragma once

#include "accounts/AccCardView.h"
#include "accounts/model/ACardModel.h"
#include "core/model/TParamBlnc.h"

#include <QWidget>

/// "Карточка счета", the first version: the server's rows of one account over a period, eleven columns
/// with the outgoing side left of the balance and the incoming side right of it, text rows between them.
class TAccCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aPrint = nullptr;
        QAction* aProp = nullptr;
        QAction* aExport = nullptr;
        QAction* aSettings = nullptr;
    };

    explicit TAccCard(QWidget* parent = nullptr);
    ~TAccCard() override;

    const Actions& actions() const { return m_actions; }
    ACardModel& model() { return m_model; }

    /// Puts the record's dates (those not Null) into the pickers and loads the pickers' whole days.
    void Open(const TParamBlnc& params);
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
    void ChooseAccount();
    void Refresh();
    void OpenOperation();
    void UpdateSum();
    QString KeyPath() const;

    QLineEdit* edObjName = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QComboBox* lcCur = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QComboBox* cbDoc = nullptr;
    ravel::StringGrid* sgCard = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnClose = nullptr;
    Actions m_actions;

    ACardModel m_model;
    TParamBlnc FParams;
    QVector<TAccCardOperDate> m_opers; // by grid row
};

/// Checks right 2001, opens a new card for the record's account and period and loads it.
void ShowAccCard(const TParamBlnc& params);
