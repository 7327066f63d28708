#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>
#include <optional>

namespace ravel {

/// What a cell of a string grid carries besides its text: the owner's object and the cell's own look.
struct StringGridCellLook {
    QVariant object; // the owner's per-cell data, never shown
    std::optional<Qt::Alignment> alignment;
    QColor background; // invalid = the grid's colour
    QColor foreground;
    bool bold = false;

    /// Objects are equal only when of one type too, so a cell gives back the type it was given.
    bool operator==(const StringGridCellLook& other) const;
};

size_t qHash(const StringGridCellLook& look, size_t seed = 0);

/// Cell store of StringGrid: cells addressed (column, row), fixed rows and columns included.
/// The texts lie row after row in one block; each cell holds besides an index into a table of looks
/// that cells alike share, so a grid costs its texts and four bytes a cell whatever its styles.
/// Changes made through the setters reach the view at most once per turn of the event loop, as one
/// range: filling a grid sends no signal per cell.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ObjectRole = Qt::UserRole + 1, FixedRole };

    explicit StringGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// An edit from the view: told at once, as a change of that cell with no roles named.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Resets the model when the size changes; cells keep their column and row. The store keeps the room
    /// of its largest size, as a vector does.
    void setSize(int cols, int rows);
    void setFixed(int cols, int rows);
    int fixedCols() const { return m_fixedCols; }
    int fixedRows() const { return m_fixedRows; }
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }

    /// An empty text and the plain look outside the grid.
    const QString& text(int col, int row) const;
    const StringGridCellLook& look(int col, int row) const;
    /// Both grow the grid when the cell lies outside it (negative places are ignored).
    void setText(int col, int row, const QString& text);
    void setLook(int col, int row, const StringGridCellLook& look);
    void setObject(int col, int row, const QVariant& object);
    void setAlignment(int col, int row, Qt::Alignment a);
    void setBackground(int col, int row, const QColor& color);
    void setForeground(int col, int row, const QColor& color);
    void setBold(int col, int row, bool bold);
    /// How many different looks the store holds, the plain one included.
    int lookCount() const { return static_cast<int>(m_looks.size()); }

    void setColumnAlignment(int col, Qt::Alignment a);
    Qt::Alignment columnAlignment(int col) const;
    void setFixedColor(const QColor& c) { m_fixedColor = c; }

    void insertGridRows(int row, int count);
    void removeGridRows(int row, int count);
    void clearCells(bool keepFixed);
    /// Reorders rows [first, first + order.size()) by the permutation (new position i takes old row
    /// order[i]).
    void permuteRows(int first, const QVector<int>& order);

    /// Tells the view now of the changes not yet told.
    void flushChanges();

private:
    // The last changes of one part of a look: a fill makes the same few changes to cell after cell (a
    // value cell, then a strong one), and the look each gave is reused without being looked up again.
    template <class T> struct LookChange {
        quint64 generation = 0; // 0: none yet
        quint32 from = 0;
        T value{};
        quint32 to = 0;
    };
    template <class T> struct LookChanges {
        std::array<LookChange<T>, 4> last;
        int next = 0; // the one replaced next
    };
    template <class T, class Apply>
    void changeLook(int col, int row, LookChanges<T>& changes, const T& value, Apply apply);

    qsizetype offset(int col, int row) const { return static_cast<qsizetype>(row) * m_cols + col; }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rowCount; }
    void grow(int col, int row);
    quint32 intern(const StringGridCellLook& look);
    void dropUnusedLooks();
    void resetLooks();
    void touch(int col, int row);

    QVector<QString> m_texts;
    QVector<quint32> m_lookIds; // beside m_texts; 0 is the plain look
    QVector<StringGridCellLook> m_looks;
    QHash<StringGridCellLook, quint32> m_lookIndex;
    quint64 m_lookGeneration = 0; // grows whenever looks are renumbered
    LookChanges<QVariant> m_objectChanges;
    LookChanges<Qt::Alignment> m_alignmentChanges;
    LookChanges<QColor> m_backgroundChanges;
    LookChanges<QColor> m_foregroundChanges;
    LookChanges<bool> m_boldChanges;
    int m_rowCount = 0;
    int m_cols = 0;
    QVector<Qt::Alignment> m_colAlign;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    bool m_editable = false;
    QColor m_fixedColor;
    // The block changed since the view was last told; empty when left > right.
    int m_dirtyLeft = 0;
    int m_dirtyTop = 0;
    int m_dirtyRight = -1;
    int m_dirtyBottom = -1;
    bool m_flushPosted = false;
};

} // namespace ravel
