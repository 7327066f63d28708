#pragma once

#include "core/model/TParamBlnc.h"
#include "costing/movement/MovWindow.h"
#include "costing/movement/model/MovAdvModel.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QTabWidget;
class QToolButton;
class TfBsnSelector;
class TfMov_WareUn;
class TfObjList;
namespace ravel {
class StringGrid;
}

/// The design both several-object windows share: the business, the object lists and (warehouses) the goods
/// state at a date on "Основная", the list movement frame on "Движение". `TMovWH_Adv` lists warehouses and
/// warehouse groups, `TMovCA_Adv` counterparties and counterparty groups.
class MovAdvForm : public MovWindow {
    Q_OBJECT
public:
    enum class Objects { Warehouses, Counterparties };

    /// Takes the opener's record: shows "Основная", finds the business of a lone warehouse, fills the lists
    /// once from the record and sets the movement frame up.
    void SetParams(const TParamBlnc& params);
    MovAdvModel& model() { return m_model; }
    TfMov_WareUn& frame() { return *fMov_WareUn1; }
    TfObjList& objects() { return *fObjList1; }
    TfObjList& wares() { return *fObjListWare; }

protected:
    MovAdvForm(Objects objects, const QString& placementName, QWidget* parent);

private:
    void InitObjLists();
    void InitMovFrame();
    void loadState();
    void fillStateGrid();
    void refreshMovement();
    void pageChanged();
    bool checkWarehouseListed();
    bool warehouses() const { return m_objects == Objects::Warehouses; }

    Objects m_objects;
    MovAdvModel m_model;
    TParamBlnc m_kept;
    QTabWidget* PageControl1 = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QWidget* pnState = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QCheckBox* cbShowByWH = nullptr;
    QGroupBox* p1 = nullptr;
    QGroupBox* p2 = nullptr;
    TfObjList* fObjList1 = nullptr;
    TfObjList* fObjListWare = nullptr;
    ravel::StringGrid* AdvStringGrid1 = nullptr;
    QAction* aExportGrid = nullptr;
    TfMov_WareUn* fMov_WareUn1 = nullptr;
};
