#pragma once

#include "catalogs/wares/model/WareListModel.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;
class TfTreeChItem;
class TfWareCtgTree;
class TfWareFinder;
namespace ravel {
class DataGrid;
}

/// The ware catalog of one business: the category tree, the wares of the chosen category with their stock
/// per warehouse, a search by code and the ware finder. A view over WareListModel, which holds the data,
/// the server calls and the rules.
class TfWare : public QWidget {
    Q_OBJECT
public:
    explicit TfWare(QWidget* parent = nullptr);
    ~TfWare() override;

    WareListModel& model() { return m_model; }

    struct Actions {
        QAction* aNewWare = nullptr;
        QAction* aPropWare = nullptr;
        QAction* aDelWare = nullptr;
        QAction* aRefresheWare = nullptr;
        QAction* aGreedToExcel = nullptr;
        QAction* aNewWareMM = nullptr;
        QAction* aReValWH = nullptr;
        QAction* aMov = nullptr;
        QAction* aRepRez = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    void Init(const ravel::Value& ware, const ravel::Value& business, const ravel::Value& disabled);
    void InitWithWareHouse(const ravel::Value& ware, const ravel::Value& business,
                           const ravel::Value& disabled, const ravel::Value& warehouse);
    /// The shown category, -1 when it is Null.
    ravel::Value GetCtgID() const;
    ravel::Value GetWareID() const;
    QString GetWareName() const;
    ravel::Value GetBusiness() const;

    /// Makes the frame a source a host chooses from: no tool bars, several wares may be marked, and a
    /// double click or Enter on a ware runs activated in place of its properties.
    void useAsChooser(std::function<void()> activated);
    /// The marked rows of the ware list.
    QVector<int> selectedWareRows() const;
    /// Whether the ware list is shown (a category without subcategories), else the subcategory list.
    bool showsWares() const;
    /// The subcategory list: its size, whether one is selected, the selected one's name and id, the id of
    /// the one at index.
    int childCount() const;
    bool hasChildSelected() const;
    QString GetSelChildName() const;
    ravel::Value GetSelChildID() const;
    ravel::Value GetChildID(int index) const;
    /// Whether the widget is the ware list or lies inside it.
    bool gridHolds(const QWidget* widget) const;
    /// The ware list's layout in the per-user store under key.
    void loadGridLayout(const QString& key);
    void saveGridLayout(const QString& key) const;
    void focusFilter();

    void FilterEditChange();
    void fWareCtgTree1TreeView1Change(QTreeWidgetItem* node);
    void dsWaresListDataChange();

    void LoadWares(const ravel::Value& locate, const ravel::Value& category);
    bool LocateWare(const ravel::Value& id);
    bool FindByCode(const QString& code);
    void LoadStock();
    void FinderChosen(qint64 wareId, qint64 categoryId);

    void SpeedButton12Click();
    void edFilterEnter();
    /// "Поиск по названию": shows or hides the finder, shown at least as wide as it needs.
    void SpeedButton22Click();
    /// The width the finder opens with: the last one, but never narrower than the finder needs nor so wide
    /// that the list beside it vanishes.
    int FinderWidth() const;
    void aNewWareExecute();
    void aPropWareExecute();
    void aNewWareMMExecute();
    void aDelWareExecute();
    void aRefresheWareExecute();
    void aGreedToExcelExecute();

Q_SIGNALS:
    /// After the frame handled a node chosen in the category tree.
    void categoryChanged();
    /// The selected subcategory changed; selected tells whether one is.
    void childChanged(bool selected);

protected:
    void showEvent(QShowEvent* event) override;

private:
    WareListModel m_model;
    ravel::ClientDataSet& cdsGoods = m_model.cdsGoods;
    ravel::ClientDataSet& cdsPriceList_G = m_model.cdsPriceList_G;
    QComboBox* edFilter = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    QToolButton* SpeedButton22 = nullptr;
    TfWareCtgTree* fWareCtgTree1 = nullptr;
    QStackedWidget* pcCldObj = nullptr;
    QWidget* tsCtg = nullptr;
    QWidget* tsWare = nullptr;
    TfTreeChItem* fTreeChItem1 = nullptr;
    QLineEdit* FilterEdit = nullptr;
    ravel::DataGrid* grdList = nullptr;
    QWidget* pnAmount = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QWidget* pnFind = nullptr;
    TfWareFinder* fWareFinder1 = nullptr;
    QSplitter* spTree = nullptr;
    QSplitter* spStock = nullptr;
    QSplitter* spFind3 = nullptr;
    QTimer Timer1;
    QMenu* pmWares = nullptr;
    QMenu* pmRevalWH = nullptr;
    Actions m_actions;
    std::function<void()> m_activated;

    void stockRowChange();
    QString registryKey() const;
    void restoreState();
    void saveState();

    ravel::Value m_warehouse;
    QStringList FCodeHistory;
    bool FCodeSearched = false;
    QString m_ownerClass;
    int m_finderWidth = 0;
    bool m_shown = false;
};
