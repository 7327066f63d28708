#pragma once

#include "autoposting/model/ApCondModel.h"

#include <QHash>
#include <QString>
#include <QTableWidget>
#include <QVector>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QToolButton;
class QWidget;
namespace ravel {
class ClientDataSet;
class GridCellKeys;
class OptionalDateEdit;
class Value;
} // namespace ravel

/// The parameter grid of the condition and template frames: a caption per row keyed by parameter kind or
/// extra-data code, a chooser widget in the row's value cell, a bold heading over the extra-data rows.
/// Enter moves on to the next cell that takes input; Esc in a list that begins with an empty item clears
/// the choice.
class ApParamGrid : public QTableWidget {
public:
    static constexpr int CaptionCol = 1;
    static constexpr int ValueCol = 2;
    /// The kinds of objects the selector offers for a ware (bit k for object kind k).
    static constexpr int WareMask = 0x100;

    /// A read-only grid of `columns` columns named `name`, titled parameter and value.
    ApParamGrid(QWidget* parent, const QString& name, int columns);
    ~ApParamGrid() override;

protected:
    /// Esc in a cell's list stays with the list (an operator keeps its choice): the window's Отмена
    /// does not take it.
    void keyPressEvent(QKeyEvent* event) override;

public:

    /// Reads the column widths kept under RegKeyPath() + "\" + the frame's class name followed by its
    /// window's + "\grid" now, and writes them there when the grid goes. A frame outside a window keeps
    /// none.
    void keepColumnWidths(const char* frameClass, const QWidget* window);
    /// The item Esc chooses in a list of the grid (-1: Esc leaves the list alone).
    void setEscItem(QComboBox* box, int index);

    /// Drops every row, span and key.
    void clearRows();
    /// Appends a row for `key` with its caption; returns the grid row.
    int addRow(int key, const QString& caption);
    /// A row spanning `span` columns from the caption, in bold on the button colour.
    int addHeading(const QString& text, int span);
    int rowOf(int key) const { return m_rows.value(key, -1); }
    bool rowShown(int key) const;
    QString rowCaption(int key) const;
    void showRow(int key, bool shown, const QString& caption);

    QComboBox* choiceBox(const char* name, const QVector<ApChoice>& items);
    /// The list's names over its `keyField`, after an empty first item.
    QComboBox* lookupBox(const char* name, ravel::ClientDataSet& list, const QString& keyField);
    /// A line edit with a "..." button beside it, for values picked in a dialog.
    QWidget* chooserCell(const char* edit, const char* button, QLineEdit** ed, QToolButton** btn);

    /// The editor of an extra-data field: a date edit for a date, else a line edit of at most maxLength
    /// characters (0: the edit's own limit). store gets each value entered, Null when it is cleared.
    QWidget* extraEditor(const ApExtraField& f, int maxLength,
                         const std::function<void(const ravel::Value&)>& store);

    /// The kinds of objects the selector offers a place of an operation kind; a template's other place may
    /// also be a warehouse of a ware operation.
    static int objectMask(const ravel::Value& kind, bool own, bool otherWarehouse);
    /// Objects are chosen after the operation kind: points at its value in column col and says so.
    void askKindFirst(int col);

    /// Selects the item holding `value`, the first one when none does.
    static void selectValue(QComboBox* box, const ravel::Value& value);
    /// Shows a date value; a null one empties the edit.
    static void showDate(ravel::OptionalDateEdit* edit, const ravel::Value& value);

private:
    QHash<int, int> m_rows;
    ravel::GridCellKeys* m_keys = nullptr;
    QString m_widthsKey;
};
