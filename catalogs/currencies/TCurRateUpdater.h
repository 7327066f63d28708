#pragma once

#include "catalogs/currencies/model/RateUpdateModel.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

class BusinessWindowState;
class QAction;
class QPushButton;
class TfBsnSelector;
namespace ravel {
class StringGrid;
}

/// "Обновление курсов": the currencies of a business, the rates their sources publish today, and the save
/// of the ticked new rates.
class TCurRateUpdater : public QDialog {
    Q_OBJECT
public:
    explicit TCurRateUpdater(QWidget* parent = nullptr);
    ~TCurRateUpdater() override;

    /// The window's business (-1 or Null: none).
    ravel::Value Business() const;
    /// The business the first filling shows instead of the stored one.
    void SetBusiness(const ravel::Value& bsn);
    /// Reads "dsRates2" of the business into the rows (the first time after restoring the business).
    void FillRows();
    /// Reads every source of the business; errors propagate (the rows read before stay).
    void ReadRates();
    /// Saves the ticked new rates in one server transaction; false (nothing saved) on any refusal, with
    /// saveError() saying why.
    bool SaveRates();
    const QString& saveError() const { return m_model.error(); }

    int RowCount() const { return m_model.rowCount(); }
    TRate& Row(int i) { return m_model.row(i); }
    int RowOfISO(const QString& iso) const { return m_model.rowOfISO(iso); }
    void ToggleTick(int row);
    void SetAllTicks(bool on);
    /// The number box for the current row's new rate; a text that is no rate above zero is refused.
    void EditRate();
    bool OkEnabled() const;

    /// "OK": asks, saves and closes; a refused save is told and the window stays open on the row.
    void accept() override;

    static constexpr int FixedColumns = 7;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ravel::StringGrid* sgRates = nullptr;
    TfBsnSelector* fBsnSelector = nullptr;
    QAction* aReadRate = nullptr;
    QAction* aEditRate = nullptr;
    QAction* aSelectAll = nullptr;
    QAction* aUnselectAll = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void LoadRows();
    void ShowRows();
    void UpdateState();
    QString RegistryKey() const;

    RateUpdateModel m_model;
    ravel::Value m_bsn;
    bool m_filled = false;
    BusinessWindowState* m_state = nullptr;
};

/// Checks right 9, runs the window (OK saves) and, after a successful save, reports it.
void UpdateRates();
