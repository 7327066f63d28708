#pragma once

#include "catalogs/base/TCatalogFrame.h"
#include "catalogs/dictionaries/model/ExtDataModel.h"

class QMenu;
class QToolButton;

/// The extra-data parameters of one business: renamed, shown or hidden and passed on one at a time, and the
/// visible ones ordered in the sort dialog. Parameters are neither created nor deleted here.
class TfExtData : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TfExtData(QWidget* parent = nullptr);

    /// The commands the parameters add to the list frame's, each named as its object.
    struct ExtDataActions {
        QAction* aSort = nullptr;
        QAction* miShowAll = nullptr;
        QAction* miVisibleOnly = nullptr;
    };
    const ExtDataActions& extDataActions() const { return m_extActions; }

    void Load(const ravel::Value& business);
    const ravel::Value& business() const { return m_business; }
    void EditExecute() override;
    void SortExecute();
    /// "Показывать все" (false) or "Только видимые" (true).
    void setVisibleOnly(bool on);

protected:
    void updateActions() override;

private:
    QToolButton* btnFilter = nullptr;

    ExtDataModel m_model;
    ravel::Value m_business = -1;
    ExtDataActions m_extActions;
};

/// "Число ", "Строка " or "Дата " by type, then the number after one blank from 10 on and two below 10, so
/// that the texts sort in numeric order.
QString ExtDataParamText(int type, int number);

/// The dialog "Дополнительный параметр"; true on OK with the three values returned.
bool EditExtDataName(QString& name, bool& visible, bool& passedOn);
/// The order of the visible parameters of a business; true when closed with OK (the order is saved then).
bool ShowExtDataSort(const ravel::Value& business);
