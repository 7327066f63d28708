#pragma once

#include "autoposting/model/ApOperModel.h"

#include <QHash>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class ApParamGrid;
class QTableWidget;
class QToolButton;
namespace ravel {
class OptionalDateEdit;
}

/// One operation template as a grid of its fields, each with its mode and, under "указать", its value;
/// the two sums through the formula dialog; for a ware template the ware lines with their amounts.
class TfAPOper : public QWidget {
    Q_OBJECT
public:
    explicit TfAPOper(QWidget* parent);

    struct Actions {
        QAction* aAddWare = nullptr;
        QAction* aDelWare = nullptr;
        QAction* aClearWares = nullptr;
        QAction* aWareAmount = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    void Load(qint64 id, qint64 condition, qint64 business, bool copy);
    /// True when the template is complete; else the message is shown and its row selected.
    bool Validate();
    /// Asks about the ware lines of a template that is no longer a ware one, then saves; raises on failure.
    void Save();
    ApOperModel& model() { return m_model; }
    int rowOf(int row) const;
    bool rowShown(int row) const;
    QString rowCaption(int row) const;
    /// Whether the value of a row can be edited now.
    bool valueEditable(int row) const;
    bool waresShown() const;

    void AddWareExecute();
    void DelWareExecute();
    void ClearWaresExecute();
    void WareAmountExecute();

private:
    void buildRows();
    void FillGrid();
    void fillWares();
    QComboBox* modeBox(int row, bool currency);
    QWidget* buttonCell(const char* edit, const char* button, QLineEdit** ed);
    void chooseObject(bool own);
    void editSum(bool offset);
    void chooseCondition();
    void storeChoice(int row, const ravel::Value& value);

    ApOperModel m_model;
    Actions m_actions;
    QLineEdit* edCondition = nullptr;
    QLineEdit* edName = nullptr;
    ApParamGrid* grid = nullptr;
    QWidget* pnWares = nullptr;
    QTableWidget* tblWares = nullptr;
    QHash<int, QComboBox*> m_modes;
    QHash<int, QComboBox*> m_boxes;
    QHash<int, QLineEdit*> m_edits;
    QHash<int, QToolButton*> m_buttons;
    QHash<int, ravel::OptionalDateEdit*> m_dates;
    bool m_filling = false;
};
