#pragma once

#include "catalogs/admin/model/GroupRightsModel.h"

#include <QDialog>

class QTabWidget;
class QToolButton;
class TfObjList;
class TfBsnSelector;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The rights of a user group in one business: the functions it holds, moved between "Функции" and
/// "Выбранные функции", and the accounts and counterparties it is permitted. OK saves the functions and the
/// permits in one server transaction; a refused save keeps the dialog open with what the user chose.
class TBus_Func_Form : public QDialog {
    Q_OBJECT
public:
    explicit TBus_Func_Form(QWidget* parent = nullptr);
    ~TBus_Func_Form() override;

    /// The functions the group does not hold and those it holds, as the two grids show them.
    ravel::ClientDataSet& functionsNotHeld() const { return *ClientDataSet1; }
    ravel::ClientDataSet& functionsHeld() const { return *ClientDataSet2; }

    void Init(int group, int business);
    /// ">", "<", ">>", "<<".
    void MoveRight();
    void MoveLeft();
    void MoveAllRight();
    void MoveAllLeft();
    /// A grid takes a drop only from the other grid; a drop on the held grid grants, on the other revokes.
    bool acceptsDrop(const ravel::DataGrid* target, const QObject* source) const;
    void dropOn(ravel::DataGrid* target);
    /// Sends the functions and the permits in one server transaction; false (the message shown, the
    /// dialog's choices kept) when the server refused either.
    bool SaveRights();

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ravel::ClientDataSet* ClientDataSet1 = nullptr;      // the model's, not held
    ravel::ClientDataSet* ClientDataSet2 = nullptr;      // the model's, held
    ravel::ClientDataSet* cdsPermitGetListAcc = nullptr; // the model's
    TfBsnSelector* fBsnSelector1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    ravel::DataGrid* DBGrid1 = nullptr; // not held
    ravel::DataGrid* DBGrid2 = nullptr; // held
    QToolButton *btnRight, *btnLeft, *btnAllRight, *btnAllLeft;
    TfObjList* fObjListAcc = nullptr;
    TfObjList* fObjListCA = nullptr;

    void updateButtons();
    ravel::DataGrid* gridOfView(const QObject* viewport) const;

    GroupRightsModel m_model;
    QPoint m_pressPos;
    ravel::DataGrid* m_pressGrid = nullptr;
};

inline const QString TxtRightsSaveFailed = QStringLiteral("Ошибка при сохранении прав");
