#pragma once

#include "platform/data/Value.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QSplitter;
class QToolButton;
class TfArc;
class TfBsnSelector;
class TfRepRez;

/// "Резервирования": the reservations of a business over a period, filtered by warehouse, recipient, ware
/// and shipped state; one at most. A changed filter takes effect on "Обновить". Below the reservations, on
/// demand, the archive of the operations made against the current one.
class TArc201 : public QWidget {
    Q_OBJECT
public:
    explicit TArc201(QWidget* parent = nullptr);
    ~TArc201() override;
    static TArc201* instance();
    /// The business whose reservations the window lists.
    void SetBusiness(const ravel::Value& business);

    /// The shipped-state items of the "Типы операций" menu.
    struct Actions {
        QAction* miNoDept = nullptr;
        QAction* miDept = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    ravel::Value FID_ContrAgent;
    ravel::Value FID_Repr;
    ravel::Value FID_Warehouse;
    ravel::Value FID_Goods;

    /// Loads the reservations the filters ask for.
    void aXXXRExecute();
    /// The same, back on the reservation of the current row.
    void RefreshKeepRow();
    /// The shipped-state button: red while an item is unchecked.
    void miDeptClick();
    /// The filter choosers ("..."): warehouse, recipient, ware.
    void chooseWarehouse();
    void chooseRecipient();
    void chooseWare();
    /// "Показывать операции": the operations box shown or hidden, the archive made on first showing.
    void cbShowOperClick();
    /// The archive of the box follows reservation id (-2: the current row's); read again only when the
    /// reservation changed. Nothing while the box is hidden.
    void ShowReserveOpers(qint64 id);

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* btnOperTypes = nullptr;
    QLineEdit* edWH = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edCA = nullptr;
    QToolButton* BitBtn4 = nullptr;
    QToolButton* BitBtn3 = nullptr;
    QLineEdit* edGoods = nullptr;
    QToolButton* BitBtn6 = nullptr;
    QToolButton* BitBtn5 = nullptr;
    QCheckBox* cbShowOper = nullptr;
    TfRepRez* fRepRez = nullptr;
    QSplitter* Splitter1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    /// The operations made against the current reservation; made when first shown.
    TfArc* FArc = nullptr;
    Actions m_actions;

    void loadState();
    void saveState();
    bool pick(int kindMask, ravel::Value& id, QString& name);
};

/// Brings the window to the front, or asks for a business and opens it there.
void ShowArc201();
