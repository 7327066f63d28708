#pragma once

#include "autoposting/model/SummEntry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QToolButton;
namespace ravel {
class NumberSpinBox;
} // namespace ravel

/// The sum formula of a template: the kind and its page of values.
class TInputSumm : public QDialog {
    Q_OBJECT
public:
    TInputSumm(QWidget* parent, const QString& caption, bool offsetSum);

    /// Fills the pages from the record; the constant's name is read from the server.
    void load(const TSummData& data);
    /// What the pages hold now.
    SummEntry entry() const;
    void accept() override;

private:
    struct PercentControls {
        QComboBox* base = nullptr;
        QComboBox* mode = nullptr;
        ravel::NumberSpinBox* koeff = nullptr;
        QLineEdit* cnstName = nullptr;
        QToolButton* cnstButton = nullptr;
        QComboBox* znak = nullptr;
        ravel::NumberSpinBox* k = nullptr;
        QStackedWidget* modePages = nullptr;
    };
    QWidget* percentPage(PercentControls& c, const QString& suffix);
    void chooseConstant();
    void showConstant(const QString& name);
    void showKindPage();
    void enableLinear();

    QComboBox* cbKind = nullptr;
    QStackedWidget* pages = nullptr;
    ravel::NumberSpinBox* edValue = nullptr;
    PercentControls m_percent;
    PercentControls m_reverse;
    QComboBox* cbLinBase = nullptr;
    QComboBox* cbLinZnak[3] = {nullptr, nullptr, nullptr};
    ravel::NumberSpinBox* edLinKoeff[3] = {nullptr, nullptr, nullptr};
    ravel::NumberSpinBox* edAddend = nullptr;
    QCheckBox* chkInPercent = nullptr;
    ravel::NumberSpinBox* edQtyKoeff = nullptr;
    qint64 m_cnstItem = -1;
    qint64 m_business = -1;
};

/// Shows the formula dialog for one sum; true on OK, with the record rewritten.
bool EditAPSumFormula(const QString& caption, TSummData& data, bool offsetSum);
