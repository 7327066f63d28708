#pragma once

#include "operations/model/CrnRateModel.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

/// "Курсы валют": the rates of one unit of the operation's and of the offset currency.
class TCrnRateSelector : public QDialog {
    Q_OBJECT
public:
    explicit TCrnRateSelector(QWidget* parent = nullptr);
    /// Shows the two currencies of the business as the list holds them.
    void load(const ravel::Value& business, const ravel::Value& operCurrency,
              const ravel::Value& sysCurrency);
    /// "<<--": the clipboard's number becomes that side's rate unless it is 0 or no number.
    void paste(QDoubleSpinBox* rate);

    /// The rates as the dialog holds them.
    double operRate() const;
    double sysRate() const;

    CrnRateModel& model() { return m_model; }

private:
    CrnRateModel m_model;
    QLineEdit* edOperCur;
    QLineEdit* edSysCur;
    QDoubleSpinBox* edOperRate;
    QDoubleSpinBox* edSysRate;
    QPushButton* btnPasteOper;
    QPushButton* btnPasteSys;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void showSide(const CrnRateSide& side, QLineEdit* name, QDoubleSpinBox* rate);
};
