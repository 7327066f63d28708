#pragma once

#include "catalogs/currencies/model/ValueChoiceModel.h"
#include "platform/data/ClientDataSet.h"

#include <QDialog>

class QComboBox;
class QStackedWidget;
class TfCurSelector;

/// The value picker: a currency, a formal or a functional distribution of a business (a page each).
class TSelectMes : public QDialog {
    Q_OBJECT
public:
    enum Page { tsCur, tsFormal, tsFunc, tsMes };
    explicit TSelectMes(QWidget* parent = nullptr);

    void ShowPage(Page page);
    Page CurrentPage() const { return m_page; }
    /// Fills the current page for the business with id chosen.
    void Fill(int bsn, int id);
    /// The chosen value of the current page; false when none is chosen.
    bool Chosen(int& id, QString& name) const;

private:
    ravel::ClientDataSet cdsFormal;
    ravel::ClientDataSet cdsFunc;
    QStackedWidget* pcPages = nullptr;
    TfCurSelector* fCurSelector = nullptr;
    QComboBox* lcFormalDistrib = nullptr;
    QComboBox* lcFuncDistrib = nullptr;
    QComboBox* lcbWMes = nullptr;

    ValueChoiceModel m_model;
    Page m_page = tsFormal;
};

/// True after OK with id and name of the chosen value; the last set flag picks the page.
bool SelectMesValue(bool measure, bool formal, bool functional, bool currency, int bsn, int& id,
                    QString& name);
