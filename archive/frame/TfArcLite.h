#pragma once

#include "archive/frame/ArcFilterActions.h"
#include "archive/model/ArcLiteModel.h"
#include "platform/ui/WindowMessage.h"

#include <QList>
#include <QWidget>

class ArcLiteActions;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class TEhGridFilter;
namespace ravel {
class DataGrid;
}

/// The light archive frame of the balance and budget detail windows: archive rows the host loads, drawn
/// like the archive, narrowed by the local filter of three menus, with the row actions. A view over
/// ArcLiteModel; it takes the editors' messages and does not refresh on them.
class TfArcLite : public ravel::WindowMessageTarget<QWidget> {
    Q_OBJECT
public:
    explicit TfArcLite(QWidget* parent = nullptr);
    ~TfArcLite() override;

    ArcLiteModel& model() { return m_model; }
    /// The actions that change operations on the server.
    ArcLiteActions& serverActions() { return *m_serverActions; }
    /// The frame's commands and its menus' items, each named as its object ("aProperty", "miWH" ...).
    struct Actions : ArcFilterActions {
        QAction* aProperty = nullptr;
        QAction* aNewWH = nullptr;
        QAction* aNewFin = nullptr;
        QAction* aNewZac = nullptr;
        QAction* aNewEmpty = nullptr;
        QAction* aGetMi = nullptr;
        QAction* aCancelSeted = nullptr;
        QAction* aUnViza = nullptr;
        QAction* aBuffAdd = nullptr;
        QAction* aBuffDel = nullptr;
        QAction* aValList = nullptr;
        QAction* aCopySel = nullptr;
        QAction* aSelectAll = nullptr;
        QAction* aGreedToExcel = nullptr;
        QAction* aStng = nullptr;
        QAction* aShowArcAnaliz = nullptr;
        QAction* aAccCard = nullptr;
        QAction* aBalance = nullptr;
        QAction* aWHRep = nullptr;
        QAction* aBackToCA = nullptr;
        QAction* aBackFromCA = nullptr;
        QAction* aRefreshe = nullptr;
        QAction* aDelete = nullptr;
        QAction* aNewCor = nullptr;
        QAction* aNewCopyOper = nullptr;
        QAction* aDoChangeOper = nullptr;
        QAction* aSetError = nullptr;
        QAction* aUnSetError = nullptr;
        QAction* aSetViza = nullptr;
        QAction* aSetUser = nullptr;
        QAction* aUnSetUser = nullptr;
        QAction* aLCBuffAdd = nullptr;
        QAction* Action1 = nullptr;
        /// Every one of them, in the order made.
        QList<QAction*> all;
    };
    const Actions& actions() const { return m_actions; }
    QString statusText(int panel) const;
    /// The grid's selected rows.
    QVector<int> selectedRows() const;

    int FFrozenCols = 0;
    int FColIndex = -1;
    bool FShowExtColumns = false;
    bool FExactWorkSum = true;

    /// Shows another dataset of archive rows (nullptr: cdsArcLite).
    void SetDataSet(ravel::ClientDataSet* ds);
    void SetupExtDataColumns(const ravel::Value& business);
    /// Puts the two sum columns on WorkSum (tag 0, then the hidden one) on other fields, titled, shown and
    /// summed in one footer row; an empty field leaves its column as it is.
    void ShowSumColumns(const QString& field0, const QString& title0, const QString& field1,
                        const QString& title1, const QString& footerFormat);
    void LoadBlnDetail(const TBlnDetailData& record);
    void Reopen(qint64 id_Oper);
    QString ApplyLocalFilter();
    void LoadGridLayout();
    void SaveGridLayout();
    /// The filter strip's tool bar, hidden until a host shows it (the balance details do).
    void setFilterStripVisible(bool visible);
    /// Opens the current row's operation in the editor of its kind, this frame its owner.
    void OpenOperation(bool readOnly, bool deleteMode, bool copy, bool correction);
    /// The actions' states for the current row.
    void UpdateActions();

protected:
    void windowMessage(ravel::WindowMessage& message) override;

private:
    QAction* addAction(QAction* Actions::*member, const char* name, const char* caption);
    void buildActions();
    void buildMenus();
    void buildGrid();
    void createOperation(int kind);
    void unViza();
    void currentRowChanged();
    void showCellValue(int column);
    QString formClassName() const;

    ArcLiteModel m_model;
    Actions m_actions;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    TEhGridFilter* EhGridFilter1 = nullptr;
    QMenu* mpGrid = nullptr;
    QMenu* pmOperFilter = nullptr;
    QMenu* pmUser = nullptr;
    QMenu* pmViza = nullptr;
    ArcLiteActions* m_serverActions = nullptr;
    QLabel* m_status[3] = {};
};
