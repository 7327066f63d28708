#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <initializer_list>

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The cells of a wizard's line grid: the running number in "Numb", a red frame round the one cell of a
/// line that must not stay 0, and an editor that takes "." and "," alike as the decimal mark in the numeric
/// columns. Enter in the editor posts the line and moves on to the next line.
class WizLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// Sets itself on the grid's view.
    WizLineDelegate(ravel::DataGrid* grid, QString zeroField, QStringList decimalFields);

    /// One column of a wizard's line grid ("Group|Title" headers); sum adds a footer with its total.
    struct Column {
        const char* field;
        const char* title;
        int width;
        bool readOnly;
        bool sum = false;
    };
    /// A wizard's line grid over lines: the money fields shown with two decimals, the quantities and unit
    /// figures with the digits they hold up to four (so that they multiply into the sums as shown), the
    /// columns, and the delegate whose one edited column is zeroField.
    static void setUpGrid(ravel::DataGrid* grid, ravel::ClientDataSet& lines,
                          std::initializer_list<const char*> moneyFields,
                          std::initializer_list<const char*> unitFields,
                          std::initializer_list<Column> columns, const QString& zeroField);

    /// The text a cell shows.
    QString cellText(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QString fieldOf(const QModelIndex& index) const;

    ravel::DataGrid* m_grid;
    QString m_zeroField;
    QStringList m_decimalFields;
};
