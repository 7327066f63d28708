#pragma once

#include "catalogs/currencies/model/RateHistModel.h"
#include "platform/data/ClientDataSet.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QToolButton;
namespace ravel {
class StringGrid;
}

/// "История изменения курсов": the rates of one currency over a period, one column per business, one row
/// per date on which any business's rate changed.
class TRateHist : public QWidget {
    Q_OBJECT
public:
    explicit TRateHist(QWidget* parent = nullptr);
    ~TRateHist() override;

    /// Reads the currencies and the history of the chosen one for the period.
    void Load();
    ravel::Value CurrencyId() const;
    void SetCurrencyId(const ravel::Value& id);
    QString CurrencyName() const;

    void Preview();
    void Print();
    void ExportToExcel();

    /// The rows of "dsRateHist" into the grid: a column per business in the order they come, a row per
    /// distinct date in date order, each rate beside its own date.
    static void FillGrid(ravel::ClientDataSet& history, ravel::StringGrid& grid);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ravel::ClientDataSet cdsCrnNames;
    ravel::ClientDataSet cdsRateHist;
    QComboBox* cbCurrency = nullptr;
    QDateEdit* deFrom = nullptr;
    QDateEdit* deTo = nullptr;
    QToolButton* btnLoad = nullptr;
    ravel::StringGrid* sgHist = nullptr;

    void PreparePrint();
    void FillCurrencies();
    QString RegistryKey() const;

    RateHistModel m_model;
    ravel::Value m_currency;
};

/// Checks right 6, opens a new window and loads it; an error while opening frees it silently.
void ShowRateHist();
