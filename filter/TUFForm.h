#pragma once

#include "filter/UFObjectChoice.h"
#include "platform/ui/UnsavedWork.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class KeptPlacement;
class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolBar;
class TfBsnSelector;
class TfFltTree;
class UFFormModel;

namespace ravel {
class DataGrid;
class ServerConnection;
} // namespace ravel

/// The universal filter window: a filter's name, business, general conditions, additional condition sets,
/// grouping and aggregates; its search on the filter server, the result page, and its saving on the server
/// and in files. A thin view over UFFormModel; top-level, any number open at once.
class TUFForm : public QWidget, public ravel::UnsavedWork {
    Q_OBJECT

public:
    TUFForm(ravel::ServerConnection& connection, int univ, qint64 userId);
    ~TUFForm() override;

    /// Reads the filter (-1: a new one) and, with copy, makes the next save create a new filter. A filter
    /// that cannot be read throws ravel::Error.
    void Load(qint64 filterId, bool copy);
    /// The window that hears WM_FLT_SAVED after each save on the server; nullptr for none.
    void SetNotifyWindow(QWidget* window) { m_notify = window; }
    void SetSelectObject(TSelectObjectEvent selectObject) { m_selectObject = std::move(selectObject); }

    /// Searches the operations into the result page's archive frame; drillDown narrows it to the result
    /// tree's current branch.
    void RunSearch(bool drillDown);
    /// "Сохранить": true when the filter was written on the server.
    bool SaveFilter();

    UFFormModel& model() { return *m_model; }
    TfFltTree* resultFrame() const { return fFltTree1; }

    struct Actions {
        QAction* aFind = nullptr;
        QAction* aLoad = nullptr;
        QAction* aSave = nullptr;
        QAction* aEditGeneral = nullptr;
        QAction* aClearGeneral = nullptr;
        QAction* aAddGrp = nullptr;
        QAction* aDelGrp = nullptr;
        QAction* aGrpUp = nullptr;
        QAction* aGrpDown = nullptr;
        QAction* aAddAgg = nullptr;
        QAction* aDelAgg = nullptr;
        QAction* aNewCond = nullptr;
        QAction* aEditCond = nullptr;
        QAction* aCopyCond = nullptr;
        QAction* aDelCond = nullptr;
    };
    const Actions& actions() const { return m_actions; }
    bool holdsUnsavedWork() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildActions();
    void buildLayout();
    void readSizes();
    void writeSizes();
    bool businessChosen();
    void businessChanged();
    void editGeneral();
    void clearGeneral();
    void editSet(int kind);
    void deleteSet();
    void addGroup();
    void deleteGroup();
    void addAgg();
    void deleteAgg();
    void aggFunctionChosen(int index);
    void find();
    void treeSearch();
    void saveToFile();
    void loadFromFile();
    void showConditions();
    void updateActions();
    void fillAggFunctions();
    int setRow() const;
    int currentRow(ravel::DataGrid* grid) const;

    std::unique_ptr<UFFormModel> m_model;
    ravel::ServerConnection& m_connection;
    QPointer<QWidget> m_notify;
    TSelectObjectEvent m_selectObject;
    Actions m_actions;

    QLineEdit* edName = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsCond = nullptr;
    QWidget* tsResult = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QSplitter* Panel1Splitter = nullptr;
    QSplitter* BoxSplitter = nullptr;
    QSplitter* AggSplitter = nullptr;
    QWidget* Panel1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QTableWidget* grdGeneral = nullptr;
    ravel::DataGrid* grdGrp = nullptr;
    ravel::DataGrid* grdAggs = nullptr;
    QComboBox* cbAggFunc = nullptr;
    QTableWidget* grdSets = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
    TfFltTree* fFltTree1 = nullptr;
    std::unique_ptr<KeptPlacement> m_placement;
};

/// Makes and shows a filter window for the filter (-1: a new one; copy: saved as a new filter), which
/// notifies `notify` (may be nullptr) after each save on the server. A filter that cannot be read throws
/// ravel::Error and leaves no window.
TUFForm* ShowUFForm(ravel::ServerConnection& connection, int univ, qint64 userId, QWidget* notify,
                    qint64 filterId, TSelectObjectEvent selectObject, bool copy);
