#pragma once

#include "accounts/AccCardView.h"
#include "accounts/model/ACardAdvModel.h"
#include "core/model/TParamBlnc.h"

#include <QWidget>

/// "Движение по счетам": the movements of the listed accounts and account groups of one business over a
/// period in one grid, the account named on each row, text rows among them; a thin window over
/// ACardAdvModel.
class TAccCard_Adv : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aPrint = nullptr;
        QAction* aProp = nullptr;
        QAction* aExport = nullptr;
        QAction* aGridExport = nullptr; // the grid's own pop-up item
    };

    explicit TAccCard_Adv(QWidget* parent = nullptr);
    ~TAccCard_Adv() override;

    const Actions& actions() const { return m_actions; }
    ACardAdvModel& model() { return m_model; }

    /// Takes the record's business, its account and account group (or the list kept for that business)
    /// and loads them over the pickers' period; the record's dates are not used.
    void Load(const TParamBlnc& params);
    void Open(const TParamBlnc& params) { Load(params); }
    /// The operation of the grid row, nullptr for a row without one.
    const TAccCardOperDate* operationOfRow(int row) const;

private:
    void Refresh();
    void RefreshClick();
    void FillGrid();
    void BusinessChanged();
    void SetCell(int col, int row, int style, const QString& text);
    void OpenOperation();
    void UpdateSum();
    static QString KeyPath();
    static QString ClassKeyPath();

    TfBsnSelector* fBsnSelector1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* BitBtn2 = nullptr;
    TfObjList* fObjList1 = nullptr;
    ravel::StringGrid* sgCard = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnClose = nullptr;
    Actions m_actions;

    ACardAdvModel m_model;
    QVector<TAccCardOperDate> m_opers; // by grid row
    bool m_applying = false;           // the record's business is being set, not chosen
};

/// Checks right 2001, opens a new extended card and loads the record's business and objects.
void ShowAccCard_Adv(const TParamBlnc& params);
