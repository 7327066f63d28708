#pragma once

#include "catalogs/currencies/model/CurrencyPropModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

/// "Валюта": one currency of a business, edited in a modal dialog and saved after it closed with OK.
class TCurProp : public QDialog {
    Q_OBJECT
public:
    /// id -1: a new currency of the business.
    TCurProp(qint64 id, qint64 bsn, QWidget* parent = nullptr);

    /// The input checks and the change confirmation; closes with OK when they pass.
    void accept() override;
    /// "CurrencyAdd_2" / "CurrencyEdit_2" in a server transaction; false (rolled back) on a refusal.
    bool Save();
    qint64 CurrencyId() const { return m_model.id(); }
    bool IsBase() const;
    /// The currency's record and its sources as the dialog edits them.
    CurrencyPropModel& model() { return m_model; }

private:
    QLineEdit* edName = nullptr;
    QLineEdit* edShortName = nullptr;
    QLineEdit* edISO = nullptr;
    QLineEdit* edNumberCode = nullptr;
    QLineEdit* edValue = nullptr;
    QLineEdit* edRate = nullptr;
    QToolButton* btnPasteRate = nullptr;
    QComboBox* cbURL = nullptr;
    QCheckBox* chFastAccess = nullptr;
    QCheckBox* chAvForPay = nullptr;
    QLineEdit* edPartName = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void LoadControls();
    void StoreControls();
    bool Fail(const QString& text, QWidget* focus);

    CurrencyPropModel m_model;
};

/// Shows the dialog; true when it was confirmed and saved, with id the saved currency's.
bool ShowCurProp(qint64& id, qint64 bsn);
