#pragma once

#include "catalogs/wares/model/WareFinderModel.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "platform/data/ClientDataSet.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
namespace ravel {
class DataGrid;
}

/// The search and choice both ware finders share: a ware tab and a category tab, each a history combo
/// over a grid, searched on the server by a piece of the name.
class WareFinderBase : public QWidget {
    Q_OBJECT
public:
    explicit WareFinderBase(QWidget* parent, bool withCategoryColumn);

    /// The wares the last search found.
    const ravel::ClientDataSet& foundWares() const { return cdsFindGoods; }

    void Initialize(const ravel::Value& category, const ravel::Value& business, WareChosen callback);
    /// Runs the search of the active tab; an empty text stops with an error after focusing the combo.
    void Search(const QString& text);
    /// Hands the current row of the active tab to the callback.
    void Choose();

protected:
    ravel::ClientDataSet cdsFindGoods;
    ravel::ClientDataSet cdsFind_Ctg_Ware;
    QTabWidget* PageControl1 = nullptr;
    QLabel* lbWare = nullptr;
    QLabel* lbCtg = nullptr;
    QComboBox* edFilter = nullptr;
    QComboBox* edFilterCtg = nullptr;
    ravel::DataGrid* grdWare = nullptr;
    ravel::DataGrid* grdCtg = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnChoose = nullptr;

    /// After a choice; the window closes itself here when asked to.
    virtual void chosen() {}
    void loadHistories(const QString& keyPath);
    void saveHistories(const QString& keyPath) const;
    QWidget* buildPage(QLabel* label, QComboBox* combo, ravel::DataGrid* grid);

    ravel::Value FCategory;
    ravel::Value FBsn;
    WareChosen FCallback;

private:
    std::optional<WareFinderModel> m_model; // none without a session
};

inline const QString TxtNoWareName = QStringLiteral("Не задано название");
inline const QString TxtNoCtgName = QStringLiteral("Не задано название категории");
