#pragma once

#include "costing/orders/model/InvOrderModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QKeyEvent;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
namespace ravel {
class OptionalDateEdit;
class DataGrid;
class StringGrid;
} // namespace ravel

/// "Заказ": the card of one production order over InvOrderModel: the header, the time and raw-material
/// lines, the preliminary and the fact costing, the comment and the accounting report; OK saves it, the
/// visas save and approve it. A top-level window; after a save it tells the window that opened it the
/// order's id (WM_SAVED).
class TInvMain : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aVisa = nullptr;
        QAction* aVisaFact = nullptr;
        QAction* aAddWare = nullptr;
        QAction* aDelWare = nullptr;
        QAction* aClearWare = nullptr;
    };

    explicit TInvMain(QWidget* parent = nullptr);
    ~TInvMain() override;

    const Actions& actions() const { return m_actions; }
    InvOrderModel& model() { return m_model; }
    /// The detail menus of the fact page and of the raw-material page.
    QMenu* factDetailMenu() const { return pmDet; }
    QMenu* rawDetailMenu() const { return pmDetRaw; }

    /// Opens the order (-1: a new one, copy: a new one from it) and the rules of what may be changed.
    void LoadOrder(QWidget* notify, qint64 orderId, bool copy);
    /// Writes the header into the record and checks it; a refusal is shown with its control focused.
    bool CheckHeader();
    /// Saves the order; false (the window stays with its data) when anything was refused, which is shown.
    bool SaveOrder(bool recalcPlan);
    void FillFactGrid();
    void CalcPreliminary();
    /// The background mode: saved with the planned figures, then its plan visa, never shown.
    bool saveAutomatically();

    inline static const QString CaptionNewOrder = QStringLiteral("Новый заказ");
    inline static const QString CaptionOrder = QStringLiteral("Заказ");
    inline static const QString TxtNoPlanPrice =
        QStringLiteral("Не введена плановая цена. \r\nХотите исправить цену???");
    inline static const QString CaptionNoPlanPrice = QStringLiteral("Не введена цена");
    inline static const QString TxtWareTwice =
        QStringLiteral("Этот товар уже выбран. Вы можете не добавлять его повторно, а просто изменить его "
                       "количество.\r\nДобавить повторно?");
    inline static const QString CaptionWareTwice = QStringLiteral("Этот товар уже выбран");
    inline static const QString TxtClearWares = QStringLiteral("Очистить перечень товаров?");
    inline static const QString CaptionClearWares = QStringLiteral("Подтвердите очистку");
    inline static const QString CaptionDeleteWare = QStringLiteral("Подтвердите удаление");
    inline static const QString TxtSaveBeforeVisa =
        QStringLiteral("Изменения заказа не сохранены. Сохранить их перед визированием?");
    inline static const QString CaptionSaveBeforeVisa = QStringLiteral("Данные не были сохранены");
    inline static const QString TxtReportFirst = QStringLiteral("Сначала нажмите \"Пересчитать\"");
    inline static const QString TxtDetail = QStringLiteral("Детализация ");
    inline static const QString TxtProducts = QStringLiteral("Полуфабрикаты и готовая продукция");
    inline static const QString CaptionProducts = QStringLiteral("Готовая продукция");

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildHeader(QWidget* panel);
    void buildTimePage();
    void buildWarePage();
    void buildCostPages();
    void buildReportPage();
    void showHeader();
    void putHeader();
    void applyReadOnly();
    void fillCostGrid(ravel::StringGrid* grid, const QVector<costcalc::GridRow>& rows, bool fact);
    void wareViewChanged();
    void updateWareActions();
    void pickWare(bool replace);
    void deleteWares();
    void clearWares();
    void calcFact();
    void updateTariffs();
    void recalcReport();
    void onOk();
    void onVisa(bool fact);
    void closeSaved();
    qint64 selectedManufact() const;
    bool guarded(const std::function<void()>& run);

    InvOrderModel m_model;
    QPointer<QWidget> m_notify;
    Actions m_actions;
    bool m_holdsRight = false;
    bool m_reportRead = false;

    QLineEdit* edNum = nullptr;
    ravel::OptionalDateEdit* DateEdit1 = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edOwnName = nullptr;
    QLineEdit* edKomposit = nullptr;
    QLineEdit* edAmount1 = nullptr;
    QLineEdit* DBEdit12 = nullptr;
    QLineEdit* DBEdit15 = nullptr;
    QLineEdit* DBEdit18 = nullptr;
    QToolButton* sbViza = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsTime = nullptr;
    QWidget* tsWare = nullptr;
    QWidget* tsPred = nullptr;
    QWidget* tsTab = nullptr;
    QWidget* tsComment = nullptr;
    QWidget* tsBuh = nullptr;
    ravel::DataGrid* grdTime = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QComboBox* cbMnList = nullptr;
    QPushButton* btnGetRaw = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QComboBox* cbFFF = nullptr;
    QToolButton* sbDetRaw = nullptr;
    QMenu* pmDetRaw = nullptr;
    ravel::DataGrid* grdRaw = nullptr;
    ravel::StringGrid* asgPrev = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    ravel::StringGrid* asgInv = nullptr;
    QPushButton* btnCalcInv = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QToolButton* sbDet = nullptr;
    QMenu* pmDet = nullptr;
    QPushButton* Button6 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QLineEdit* ceKlishe_Inv = nullptr;
    QLineEdit* cePlenka_Inv = nullptr;
    QLineEdit* ceKlishe_price = nullptr;
    QLineEdit* cePlenka_price = nullptr;
    InvOrderModel::ReportFigures m_report; // the page "Отчет"'s last reading, for its workbook
    QPushButton* Button5 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    ravel::DataGrid* dbgBGP = nullptr;
    QSplitter* Splitter1 = nullptr;
    ravel::DataGrid* dbgB = nullptr;
};

/// Opens the costing window of an order (-1: a new one) for the window to notify; copy opens a new order
/// from it; automatic saves it with its plan visa and closes it without showing it. A failure to load (or,
/// in the automatic mode, to save) frees the window and reaches the caller.
void ShowInvMain(QWidget* notify, qint64 orderId, bool copy, bool automatic);
