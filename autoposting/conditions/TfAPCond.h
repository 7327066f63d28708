#pragma once

#include "autoposting/model/ApCondModel.h"

#include <QHash>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class ApParamGrid;
class QToolButton;
namespace ravel {
class OptionalDateEdit;
}

/// One auto-posting condition as a parameter grid: a row per parameter with its chooser in the cell, rows
/// that come and go with the operation kind, and the extra-data fields of the business below.
class TfAPCond : public QWidget {
    Q_OBJECT
public:
    explicit TfAPCond(QWidget* parent);

    struct Actions {
        QAction* miClearPar = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    /// Fills the frame (id -1: a new condition; copy: the condition saved as a new one). Raises what the
    /// load raised.
    void Load(qint64 id, qint64 business, bool copy);
    /// Writes the condition; raises on failure with everything entered kept.
    void Save();
    ApCondModel& model() { return m_model; }
    /// The grid row of a parameter kind or extra-data code; -1 when it has none.
    int rowOf(int kind) const;
    bool rowShown(int kind) const;
    QString rowCaption(int kind) const;

private:
    void buildRows();
    void BuildGrid();
    QWidget* objectCell(int kind, const char* edit, const char* button);
    void chooseObject(int kind);
    void clearObject(int kind);
    void storeChoice(int kind, const ravel::Value& value);
    void setValueCell(int row, QWidget* w);

    ApCondModel m_model;
    Actions m_actions;
    QLineEdit* Edit1 = nullptr;
    ApParamGrid* AdvStringGrid1 = nullptr;
    QHash<int, QComboBox*> m_boxes;
    QHash<int, QLineEdit*> m_edits;
    QHash<int, ravel::OptionalDateEdit*> m_dates;
    QComboBox* cbCondOper = nullptr;
    QComboBox* cbCondSys = nullptr;
    QLineEdit* edOper1 = nullptr;
    QLineEdit* edOper2 = nullptr;
    QLineEdit* edSys1 = nullptr;
    QLineEdit* edSys2 = nullptr;
    bool m_filling = false;
};
