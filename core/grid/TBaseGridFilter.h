#pragma once

#include <QDate>
#include <QFlags>
#include <QString>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QMenu;
class QTimeEdit;
class QToolButton;
namespace ravel {
class OptionalDateEdit;
}

/// Kinds of column a window keeps out of a filter strip's menu.
enum DisableFieldType { dsbString = 0x1, dsbDate = 0x2, dsbTime = 0x4, dsbBoolean = 0x8, dsbNumeric = 0x10 };
Q_DECLARE_FLAGS(DisableFieldTypes, DisableFieldType)
Q_DECLARE_OPERATORS_FOR_FLAGS(DisableFieldTypes)

/// The value editor a strip shows for the kind of its column.
enum class GridFilterEditor { None, Text, Number, Date, Time, Choice };

/// What the strip's editors hold for one column, and the column's kind.
struct GridFilterValue {
    GridFilterEditor editor = GridFilterEditor::None;
    bool integer = false;             // Number: an integer column (compared exactly)
    QString op = QStringLiteral("="); // "=", ">=", "<=", "<>"; "=" when the operator box is hidden
    QString text;                     // Text
    std::optional<double> number;     // Number: none when the edit is empty or holds no number
    QDate date;                       // Date: invalid for none
    QTime time;                       // Time: invalid for none
    int choice = 0; // Choice: 0 "Все", 1 "Не отмеченные", 2 "Отмеченные"
};

/// The condition of one column in the dataset filter dialect; "" for none. A typed "'" stays a character
/// of the text; a day compares from its midnight up to the next one's, so "<=" takes the whole day and
/// "<>" leaves the whole day out; a time compares the time of day by the minute.
QString GridFilterCondition(const QString& fieldName, const GridFilterValue& value);
/// "1=1", " and (" condition ")" when there is one, " and (" base filter ")" when it is not blank.
QString GridFilterText(const QString& condition, const QString& defFilter);

/// The filter strip beside a data grid: a button whose menu lists the grid's columns, and an editor for the
/// value of the one chosen, which narrows the grid's rows locally while it changes. The grid-independent
/// part: menu, editors, condition; TEhGridFilter binds it to a grid.
class TBaseGridFilter : public QWidget {
    Q_OBJECT
public:
    explicit TBaseGridFilter(QWidget* parent = nullptr);
    ~TBaseGridFilter() override;

    using TAddFieldEvent = std::function<void(TBaseGridFilter* sender, int column, bool& allowAdd)>;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    /// The window's base filter, kept under whatever the user chooses; setting it applies the filter.
    QString DefFilter() const { return m_defFilter; }
    void SetDefFilter(const QString& text);
    /// Kinds of column left out of the menu; setting it builds the menu again.
    DisableFieldTypes DisableFieldType() const { return m_disabled; }
    void SetDisableFieldType(DisableFieldTypes types);
    /// Asked for every column as the menu is built; a column it refuses is left out.
    TAddFieldEvent AddFieldEvent;
    /// The field by which the current row is kept through a new filter ("id_Oper" in the archive).
    QString LocateField;

    virtual void ApplyFilter() {}
    virtual void SelectColumn(const QString& title) { Q_UNUSED(title); }
    virtual void BuildColumnMenu() {}
    /// Empties the text, number and date editors and puts the operator back to "=".
    virtual void ClearValue();

    /// Whether a condition of the chosen column is in force (the caption is red).
    bool hasCondition() const { return m_hasCondition; }
    /// The editor shown, None while no column is chosen.
    GridFilterEditor currentEditor() const { return m_editor; }

protected:
    /// The editor and the operator box for a column kind, placed and shown; None hides them.
    void showEditor(GridFilterEditor editor, bool withOperator, bool integer);
    void hideEditor();
    /// The editors are named after the column they filter, as a refusal names them.
    void nameEditors(const QString& column);
    /// What the editors hold now.
    GridFilterValue currentValue() const;
    /// The caption red while a condition is in force, else in the window-text colour.
    void markCaption(bool condition);
    QMenu* menu() const { return m_menu; }
    /// Empties the menu, its submenus and radio groups going with its items.
    void clearMenu();

    DisableFieldTypes m_disabled;

private:
    template <class W> W* editorWidget(W*& slot, const char* name);
    void valueChanged(QWidget* from);

    QString m_caption;
    QString m_defFilter;
    QToolButton* btnFilter = nullptr;
    QMenu* m_menu = nullptr;
    QLineEdit* edText = nullptr;
    QLineEdit* edNumber = nullptr;
    ravel::OptionalDateEdit* edDate = nullptr;
    QTimeEdit* edTime = nullptr;
    QComboBox* cbChoice = nullptr;
    QComboBox* cbOperator = nullptr;
    GridFilterEditor m_editor = GridFilterEditor::None;
    bool m_integer = false;
    bool m_hasCondition = false;
    bool m_quiet = false;
};
