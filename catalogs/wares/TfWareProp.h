#pragma once

#include "catalogs/wares/model/WarePropModel.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// The ware's properties: a view over WarePropModel, which checks them against the server, lists what
/// changed and saves them in one server transaction.
class TfWareProp : public QWidget {
    Q_OBJECT
public:
    explicit TfWareProp(QWidget* parent = nullptr);

    WarePropModel& model() { return m_model; }

    void Init(const ravel::Value& category, qint64 id, qint64 business);
    /// The OK check: false keeps the dialog open (a message was shown, the focus is on the culprit).
    bool ConfirmChanges();
    /// Something typed that a close would lose: a new ware's name, or a change of a stored one.
    bool HasChanges();
    /// Stores the record; false after a failure, with nothing stored.
    bool Save();
    ravel::Value GetID() const { return m_model.id(); }
    ravel::Value GetCategory() const { return m_model.category(); }
    QString MakeCode() { return m_model.makeCode(); }
    /// The name as typed.
    QString wareName() const;
    void focusName();
    void setBarCode(const QString& code);

    void btnCategoryClick();
    void btnMeasureClick();

private:
    WarePropModel m_model;
    ravel::ClientDataSet& cdsGoodsProp = m_model.cdsGoodsProp;

    void writeControls();

    QLineEdit* edName = nullptr;
    QLineEdit* edShortName = nullptr;
    QLineEdit* edBarCode = nullptr;
    QLineEdit* edCategory = nullptr;
    QPushButton* btnCategory = nullptr;
    QCheckBox* chDisabled = nullptr;
    QLineEdit* edMeasure = nullptr;
    QPushButton* btnMeasure = nullptr;
    QLineEdit* edGTD = nullptr;
    QLineEdit* edCountry = nullptr;
    QLineEdit* edDocNomCode = nullptr;
    QLineEdit* edDocPriceCode = nullptr;
    QLineEdit* edDocArt = nullptr;
    QLineEdit* edDocNumber = nullptr;
};
