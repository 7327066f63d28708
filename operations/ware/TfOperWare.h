#pragma once

#include "operations/ware/model/OperWareLines.h"
#include "operations/ware/model/OperWareModel.h"
#include "operations/ware/WareFrameParts.h"

#include <QWidget>

class CellButtonDelegate;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class TfCurSelector;
class TfExtDataVal;
namespace ravel {
class ActionColumn;
class DataGrid;
} // namespace ravel

/// The ware operation frame of the editor window: header controls, the ware grid with its actions, the
/// currencies, the distributions, the comment, the document fields and the extra data. Every rule is the
/// model's (OperWareModel, OperWareLines); the frame shows, asks and focuses.
class TfOperWare : public QWidget {
    Q_OBJECT
public:
    explicit TfOperWare(QWidget* parent = nullptr);
    ~TfOperWare() override;

    OperWareModel& model() { return m_model; }
    const OperWareModel& model() const { return m_model; }
    /// The rules of the lines over the model: what the grid's commands may do and do.
    OperWareLines& rules() { return m_rules; }

    /// The object selector; a test answers it in place of the program's.
    using ObjectPicker = WareFrame::ObjectPicker;
    ObjectPicker pickObject;

    // What the editor window asks of the frame; the rest of its work is the model's.
    void LoadOper(const TOperParamz& params);
    int GetOperID() const { return m_model.GetOperID(); }
    /// The check, then for an existing operation the list of changes for confirmation.
    bool SaveWithConfirm();
    bool IsModified();
    /// The extra data take edits unless the operation is read only.
    void setReadOnly(bool readOnly);
    /// The control a refusal of the visa points at.
    enum class Spot { Representative, Currency, StockColumn };
    void focusOn(Spot spot);
    /// The type chosen: 0 incoming, 1 outgoing, -1 none.
    int chosenType() const;
    /// The settlement currency's name, or with offset the offset currency's.
    QString currencyName(bool offset) const;

    /// The commands of the lines, each named as its object.
    struct Actions {
        QAction* aAddWare = nullptr;
        QAction* aDelWare = nullptr;
        QAction* aSumm = nullptr;
        QAction* aCalcSys = nullptr;
        QAction* aCalcOper = nullptr;
        QAction* aCalcAmount = nullptr;
        QAction* aClearWare = nullptr;
    };
    const Actions& actions() const { return m_actions; }

private:
    // Handlers.
    void BitBtn1Click();
    void BitBtn4Click();
    void aAddWareExecute();
    void SelectWare(bool replace);
    void aDelWareExecute();
    void aClearWareExecute();
    void aSummExecute();
    void CalcOffset(bool toPrice);
    void EditCellValue();
    /// The "..." of the current cell (a button in the ware and measure cells, a double click in any).
    void DBGridEh1EditButtonClick();
    void ChangeMeasure();
    void sbFormClick();
    void sbFuncClick();
    void showRelated(int mode);

    /// Adds a formal or functional distribution under the operation's owner and chooses it.
    void addDistrib(const QString& caption, bool functional,
                    void (OperWareModel::*choose)(const ravel::Value&));
    void buildHeader(QWidget* page);
    void buildGrid(QWidget* page);
    void buildBottom(QWidget* page);
    void buildInfo(QWidget* page);
    /// Controls from the model after every change of its state.
    void refresh();
    /// The header's shown texts, the comment and the document page's fields.
    void refreshTexts();
    /// What needs nothing read: the grid's columns and the user's layout of them, the pages of the mode.
    void layOut();
    void refreshActions();
    /// The document page's fields, once the page is built.
    void refreshInfo();
    void fillDistribs();
    void afterLoad();
    void showCheck(const ModelCheck& c);
    /// A check of a command that did not pass is told and its control focused.
    bool refused(const ModelCheck& c);
    QWidget* controlOf(const QString& field) const;
    void askReprice();
    /// The heights of the bottom area and of the comment, kept per owner window.
    QString heightsKey() const;
    void loadHeights();
    void saveHeights();
    QString currentColumnField() const;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tsData = nullptr;
    QWidget* tsComment = nullptr;
    QWidget* tsOperList = nullptr;
    QWidget* tsOperList_Off = nullptr;
    QWidget* P1 = nullptr;
    QComboBox* cbOperTypeIn = nullptr;
    QCheckBox* chkVatIn = nullptr;
    QLineEdit* edCorrect = nullptr;
    QLabel* lblSrc = nullptr;
    QLineEdit* edSrcName = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* lblRepr = nullptr;
    QLineEdit* edReprName = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QLineEdit* edCAName = nullptr;
    QLineEdit* edBusinessName = nullptr;
    ravel::DataGrid* DBGridEh1 = nullptr;
    ravel::ActionColumn* tbWare = nullptr;
    QWidget* P4 = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QWidget* POther = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TfCurSelector* fCurSelector2 = nullptr;
    QWidget* P_FF = nullptr;
    QComboBox* cbKoef = nullptr;
    QComboBox* lcFormalDistrib = nullptr;
    QPushButton* sbForm = nullptr;
    QComboBox* lcFuncDistrib = nullptr;
    QPushButton* sbFunc = nullptr;
    /// The grid above, the bottom area below.
    QSplitter* spBottom = nullptr;
    /// The bottom area: the comment above the extra data.
    QSplitter* pnForSize = nullptr;
    QPlainTextEdit* mmComment = nullptr;
    TfExtDataVal* fExtDataVal1 = nullptr;
    /// The document page's controls: null until the page is first opened.
    QWidget* GroupBox3 = nullptr;
    QLineEdit* edPayBasic = nullptr;
    QLineEdit* edPayAssignment = nullptr;
    QLineEdit* edContract = nullptr;
    QLineEdit* edCreator = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edChecker = nullptr;
    QLineEdit* edCheckDate = nullptr;

    OperWareModel m_model;
    OperWareLines m_rules{m_model};
    Actions m_actions;
    CellButtonDelegate* m_cellButtons = nullptr;
    /// The class of the window that owns the frame: the key of its layout and heights.
    QString m_ownerClass;
    bool m_columnsMade = false;
    bool m_sortPending = false;
    bool m_syncing = false;
    bool m_loading = false;
    QWidget* m_related[2] = {nullptr, nullptr};
};
