#pragma once

#include "archive/frame/ArcFilterActions.h"
#include "archive/model/ArcModel.h"
#include "core/model/TOperParamz.h"
#include "core/model/TParamBlnc.h"
#include "platform/ui/WindowMessage.h"

#include <QList>
#include <QWidget>
#include <functional>

class ArcActions;
class ArcBudgetMenu;
class TEhGridFilter;
class QAction;
class QDate;
class QDateEdit;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
namespace ravel {
class DataGrid;
class FlowToolBar;
} // namespace ravel

/// The archive frame: the grid of archive rows that the archive window and other windows embed, with its
/// date panel, parameter menus, actions and status texts. A view over ArcModel; the editors it opens get it
/// as their owner and report back with window messages.
class TfArc : public ravel::WindowMessageTarget<QWidget> {
    Q_OBJECT
public:
    explicit TfArc(QWidget* parent = nullptr);
    ~TfArc() override;

    ArcModel& model() { return m_model; }
    /// The actions on operations (visa, deletion, marks, checker, batches, moving dates).
    ArcActions& operActions() { return *m_operActions; }
    /// The frame's commands and its menus' items, each named as its object ("aProperty", "miWH" ...).
    struct Actions : ArcFilterActions {
        QAction* aNewWH = nullptr;
        QAction* aNewFin = nullptr;
        QAction* aNewService = nullptr;
        QAction* aNewZac = nullptr;
        QAction* aNewEmpty = nullptr;
        QAction* aNewCorHW = nullptr;
        QAction* aNewCorFin = nullptr;
        QAction* aNewCorOffset = nullptr;
        QAction* aNewRez = nullptr;
        QAction* aProperty = nullptr;
        QAction* aRefreshe = nullptr;
        QAction* aDelete = nullptr;
        QAction* aNewCopyOper2 = nullptr;
        QAction* aNewCor = nullptr;
        QAction* aMakeRez = nullptr;
        QAction* aOperByRez = nullptr;
        QAction* aCrOff = nullptr;
        QAction* Action2 = nullptr;
        QAction* aDoChangeOper = nullptr;
        QAction* aSetViza = nullptr;
        QAction* aVizaSelected = nullptr;
        QAction* aUnViza = nullptr;
        QAction* aUnVizaSel = nullptr;
        QAction* ADelSel = nullptr;
        QAction* aSetError = nullptr;
        QAction* aUnSetError = nullptr;
        QAction* aGetMi = nullptr;
        QAction* aCancelSeted = nullptr;
        QAction* aSetUser = nullptr;
        QAction* aUnSetUser = nullptr;
        QAction* aLCBuffAdd = nullptr;
        QAction* aBuffAdd = nullptr;
        QAction* aBuffDel = nullptr;
        QAction* aKoeff0 = nullptr;
        QAction* aKoeff1 = nullptr;
        QAction* aKoeffn1 = nullptr;
        QAction* aSetBJItem = nullptr;
        QAction* aShowOperRepl = nullptr;
        QAction* aBackToCA = nullptr;
        QAction* aBackFromCA = nullptr;
        QAction* aReplaceWare = nullptr;
        QAction* aA2 = nullptr;
        QAction* aB2 = nullptr;
        QAction* aWHRep = nullptr;
        QAction* aExportAll = nullptr;
        QAction* aExportSelected = nullptr;
        QAction* aImport = nullptr;
        QAction* aShowArcAnaliz = nullptr;
        QAction* aGreedToExcel = nullptr;
        QAction* aValList = nullptr;
        QAction* aCopySel = nullptr;
        QAction* aSelectAll = nullptr;
        QAction* aSettings = nullptr;
        QAction* Action1 = nullptr;
        QAction* aParams = nullptr;
        QAction* aFirst = nullptr;
        QAction* aGen = nullptr;
        QAction* miOper201 = nullptr;
        QAction* miMirr = nullptr;
        /// Every one of them, in the order made.
        QList<QAction*> all;
    };
    const Actions& actions() const { return m_actions; }
    QString statusText(int panel) const;
    /// The grid's selected rows.
    QVector<int> selectedRows() const;
    void clearSelection();
    /// The period of the date panel, which the next refresh reads.
    void setDates(const QDate& from, const QDate& to);
    /// A frame that only lists rows goes without the command bar, the date panel or the status line.
    void setToolBarVisible(bool visible);
    /// The second tool bar (the filter strip's buttons and the operation kinds).
    void setToolBar2Visible(bool visible);
    /// The key the grid's layout is kept under, for a host that names its own; empty: the window's key.
    void SetLayoutKey(const QString& key) { m_layoutKey = key; }
    void setDatePanelVisible(bool visible);
    void setStatusBarVisible(bool visible);

    std::function<void(qint64 id_Oper)> OnAfterRefresh;
    bool FSettingsLoadButton = true;
    int FFrozenCols = -1;
    bool FShowExtColumns = false;
    int FColIndex = -1;

    void SetParams(const TParamBlnc& params);
    void SetBusiness(const ravel::Value& business);
    void Refresh(qint64 id_Oper, bool is_Mirr);
    void Reopen(qint64 id_Oper, bool is_Mirr);
    QString ApplyLocalFilter();
    void SetReadOnly(bool value);
    void HideEditActions();
    void SetViewOnly();
    /// Shows another dataset of archive rows (a buffer, a list); nullptr: the frame's own again.
    void SetDataSet(ravel::ClientDataSet* ds);
    void SetShowExtColumns(bool value);
    void LoadGridLayout();
    void SaveGridLayout();
    /// Opens one operation in the editor of its kind (-1: the current row's), this frame its owner; an
    /// automatic visa with visaOutcome tells its outcome there (a batch).
    void OpenOperation(bool readOnly, bool correction, bool copy, bool deleteRequest, qint64 id_Oper,
                       bool is_Mirr, bool reservation, bool autoViza, int kind = -1,
                       AutoVisaOutcome* visaOutcome = nullptr);
    /// The value text of the cell column (grid columns counting the indicator as 0).
    void ShowCellValue(int column);
    void UpdateFilterButtons();
    /// The filter strip's condition on the rows again, after a host replaced the dataset's filter.
    void reapplyFilterStrip();
    /// "Обновить" in red, with a hint, while the dates stand apart from the period of the rows shown.
    void UpdateRefreshButton();
    void UpdateRateMenu();
    /// The actions' states for the current row.
    void dsArcDataChange();

protected:
    void windowMessage(ravel::WindowMessage& message) override;

private:
    QMetaObject::Connection m_hostFormats; // the formats of a host's dataset as its rows arrive
    void buildActions();
    void buildToolBars();
    void buildMenus();
    void buildGrid();
    /// Dates and numbers as the archive shows them; a host's dataset keeps the formats it gave its fields.
    void applyArcFormats(ravel::ClientDataSet& ds, bool keepOwn);
    QAction* addAction(QAction* Actions::*member, const char* name, const QString& caption);
    void setStatus(int panel, const QString& text);
    void doAfterRefresh(qint64 id_Oper);
    void applyDictionary();
    /// What SetBusiness does beside the model: the business's layout when it changed, the actions.
    void businessApplied(bool changed);
    void applyExtColumnsVisible();
    void createOperation(int kind, bool correct);
    void currentRowChanged();
    void selectionChanged();
    void applyDateItem(int item);
    QString formClassName() const;
    QString layoutKey() const;
    QString menuKey() const;
    void frozenColumns(int n);

    ArcModel m_model;
    Actions m_actions;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    ravel::FlowToolBar* ToolBar1 = nullptr;
    QWidget* pnDate = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolBar* ToolBar2 = nullptr;
    TEhGridFilter* EhGridFilter1 = nullptr;
    QWidget* StatusBar1 = nullptr;
    QWidget* pnParam = nullptr;
    /// The constants list in pnParam, made on the first business set.
    QWidget* m_cnstFrame = nullptr;
    QMenu* mpGrid = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* pmOperFilter = nullptr;
    QMenu* pmUser = nullptr;
    QMenu* pmViza = nullptr;
    QMenu* pmSetDate = nullptr;
    QMenu* miRates = nullptr;
    QVector<QToolButton*> m_filterButtons;
    QLabel* m_status[3] = {};
    QSplitter* m_splitter = nullptr;
    QWidget* m_createButton = nullptr;
    ArcActions* m_operActions = nullptr;
    ArcBudgetMenu* m_budgetMenu = nullptr;
    mutable QString m_formClass;
    QString m_layoutKey;
    bool m_sortPending = false;
    bool m_inRefresh = false;
};
