#pragma once

#include "catalogs/currencies/TCurObj.h"
#include "catalogs/currencies/model/CurrencyListModel.h"
#include "platform/data/ClientDataSet.h"

#include <QDialog>
#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
namespace ravel {
class DataGrid;
}

/// The currency chooser of the editors and wizards: the fast-access currencies of a business and
/// "Выбрать..." for every other one.
class TfCurSelector : public QWidget {
    Q_OBJECT
public:
    explicit TfCurSelector(QWidget* parent = nullptr);
    ~TfCurSelector() override;

    /// Fills the list for the business; nothing at all when it is the business already set.
    void SetBusiness(int bsn, bool shortNames, bool showAll);
    /// The same, taking the rows of filled when it lists the same business's fast-access currencies.
    void SetBusiness(int bsn, bool shortNames, bool showAll, const TfCurSelector* filled);
    /// Sends ahead the read of the business's fast-access list SetBusiness(bsn, ..., false) will make.
    void prefetchBusiness(int bsn);
    void SetCurID(const ravel::Value& id);
    ravel::Value GetCurID() const;
    ravel::Value GetCurName() const;
    double GetCurRate() const;
    void SetCurEnabled(bool enabled);
    int Business() const { return m_bsn; }

Q_SIGNALS:
    void currencyChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* lblCur = nullptr;
    QComboBox* cbCur = nullptr;

    void setListParams(int bsn);
    void cbCurChange();
    const TCurObj* objectAt(int index) const;
    void insertObject(std::unique_ptr<TCurObj> obj);
    void fitLines();
    void addRows(ravel::ClientDataSet& ds);

    int m_bsn = -1;
    bool m_shortNames = true;
    bool m_showAll = false;
    std::vector<std::unique_ptr<TCurObj>> m_objects; // owned; items hold their addresses
    CurrencyListModel m_model;
    ravel::ClientDataSet m_cdsCur;
};

/// "Выбор валюты": every currency of the business available for payment.
class TCurSelectorForm : public QDialog {
    Q_OBJECT
public:
    TCurSelectorForm(int bsn, QWidget* parent = nullptr);

    /// The currencies offered, positioned on the chosen one.
    ravel::ClientDataSet& currencies() { return cdsCur; }

    /// The result of "Очистить".
    static constexpr int Abort = 3;

private:
    ravel::ClientDataSet cdsCur;
    ravel::DataGrid* grCur = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClear = nullptr;

    CurrencyListModel m_model;
};

/// The modal currency selection; true (and id and name set) when the user confirmed a row.
bool SelectCurrency(ravel::Value& id, QString& name, bool shortNames, int bsn);
