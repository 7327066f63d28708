#pragma once

#include "catalogs/currencies/model/RateSourceModel.h"
#include "platform/data/ClientDataSet.h"

#include <QWidget>

class QAction;
namespace ravel {
class DataGrid;
}

/// "Сайты обновления курсов валют": the rate sources, opened by ShowURLList.
class TURLList : public QWidget {
    Q_OBJECT
public:
    explicit TURLList(QWidget* parent = nullptr);
    ~TURLList() override;

    void NewSource();
    void EditSource();
    void DeleteSource();
    void Refresh();
    /// The rate sources the list shows.
    ravel::ClientDataSet& sources() { return cdsURLList; }

protected:
    bool event(QEvent* e) override;

private:
    ravel::ClientDataSet cdsURLList;
    ravel::DataGrid* grURLs = nullptr;
    QAction* aNew = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefresh = nullptr;

    void ReopenAt(int id);
    void UpdateActions();
    QString LayoutKey() const;

    RateSourceModel m_model;
};

/// Checks right 9; brings the open window to the front maximised, or creates it.
void ShowURLList();
