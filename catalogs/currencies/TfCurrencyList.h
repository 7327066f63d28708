#pragma once

#include "catalogs/currencies/model/CurrencyListModel.h"
#include "platform/data/ClientDataSet.h"

#include <QWidget>

class BusinessWindowState;
class QAction;
class TfBsnSelector;
namespace ravel {
class DataGrid;
}

/// The currencies of a business: the list, its business selector and the add and edit actions.
class TfCurrencyList : public QWidget {
    Q_OBJECT
public:
    explicit TfCurrencyList(QWidget* parent = nullptr);
    ~TfCurrencyList() override;

    /// Restores the grid and the last business, opens the list with the filters (Null: no restriction) and
    /// locates the currency.
    void Initialize(const ravel::Value& id, const ravel::Value& fastAccess, const ravel::Value& avForPay);
    qint64 Business() const;
    void AddCurrency();
    void EditCurrency();
    void Refresh();

    /// The list's commands, each named as its object.
    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aEdit = nullptr;
        QAction* aRefresh = nullptr;
    };
    const Actions& actions() const { return m_actions; }

private:
    ravel::ClientDataSet cdsCur;
    TfBsnSelector* fBsnSelector = nullptr;
    ravel::DataGrid* grCur = nullptr;

    void SetUpGrid();
    void OpenFor(const ravel::Value& bsn);
    void UpdateActions();

    CurrencyListModel m_model;
    QString m_key;
    BusinessWindowState* m_state = nullptr;
    Actions m_actions;
};

/// "Валюты": the MDI child over TfCurrencyList.
class TCurrencyList : public QWidget {
    Q_OBJECT
public:
    explicit TCurrencyList(QWidget* parent = nullptr);
    /// Restores the list with the filters and locates the currency, as the list does.
    void Initialize(const ravel::Value& id, const ravel::Value& fastAccess, const ravel::Value& avForPay);

private:
    TfCurrencyList* fCurrencyList = nullptr;
};

/// Checks right 9; brings the open window to the front, or opens it with the currency and the filters.
void ShowCurrencyList(const ravel::Value& id, const ravel::Value& fastAccess, const ravel::Value& avForPay);
