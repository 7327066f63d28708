#pragma once

#include "platform/data/Value.h"
#include "platform/ui/grid/DataSetModel.h"

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolBar;
class QVBoxLayout;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The list frame of the catalog windows: a tool bar, a name filter that upper-cases what is typed, a
/// read-only grid sorted by clicking its titles with disabled rows grey and struck out, and the grid layout
/// kept in the per-user store. The frame owns one dataset on the main connection; subclasses give its
/// provider, columns and the add, edit and delete of their records.
class TCatalogFrame : public QWidget {
    Q_OBJECT
public:
    /// className names the frame in registry keys; keyField is the id field of the list.
    TCatalogFrame(QWidget* parent, const QString& className, const QString& keyField);
    ~TCatalogFrame() override;

    /// The list's rows, for a host that reads or positions them.
    ravel::ClientDataSet& rows() const { return *cds; }

    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
        QAction* aRefresh = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    const QString& className() const { return m_className; }
    const QString& keyField() const { return m_keyField; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    /// The current row's id, Null on an empty or closed list.
    ravel::Value currentId() const;
    QString currentName() const;

    /// Remembers the current id, reopens the list and goes back to that id.
    void Refresh();
    /// Reopens and places the list on id (after a detail form saved it).
    void RefreshAndLocate(const ravel::Value& id);
    /// Whether the list holds rows (a closed list holds none).
    bool listEmpty() const;

    /// The store key of the grid layout: RegKeyPath + "\" + the owning window's key name + "\" + the frame's
    /// class name; empty while the frame sits on no window.
    QString layoutKey() const;
    /// Restores the grid layout; subclasses call it once their columns exist.
    void LoadState();
    void SaveState();

    /// The filter: "Name" of the row, upper-cased, contains the trimmed upper-cased text.
    void FilterEditChange();
    /// Filters the open list by the filter text again, quietly (after a reopen).
    void applyFilter();
    /// The field the name filter looks at.
    virtual QString filterField() const { return QStringLiteral("Name"); }

    /// Action handlers; the actions call them when enabled.
    virtual void AddExecute() {}
    virtual void EditExecute() {}
    virtual void DelExecute() {}
    virtual void RefreshExecute() { Refresh(); }

    /// Whether the widget is the list's grid or lies inside it (where a host's focus is).
    bool gridHolds(const QWidget* widget) const;
    /// Puts the focus on the name filter.
    void focusFilter();
    void setToolBarVisible(bool visible);
    /// Shows or hides the grid column of a field; a field without a column is ignored.
    void setColumnVisible(const QString& field, bool visible);
    /// Makes the list a source a host chooses from: several rows may be marked, and a double click or
    /// Enter runs activated in place of the edit.
    void useAsChooser(std::function<void()> activated);

Q_SIGNALS:
    /// The list was (re)opened or filtered: hosts update their states.
    void listChanged();
    /// The grid's current row changed.
    void rowChanged();

protected:
    ravel::ClientDataSet* cds = nullptr;
    ravel::DataGrid* grid = nullptr;
    /// The list side: tool bar, filter panel, grid (the whole frame unless a subclass adds a left pane).
    QWidget* Panel1 = nullptr;
    QSplitter* splitter = nullptr;
    QToolBar* ToolBar = nullptr;
    QWidget* FilterPanel = nullptr;
    QLabel* FilterLabel = nullptr;
    QLineEdit* FilterEdit = nullptr;
    Actions m_actions;

    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Paints a row: disabled rows grey and struck out; subclasses add their own marks.
    virtual void styleRow(int visibleRow, ravel::DataGridRowStyle& style);
    /// States after the list opened or was filtered.
    virtual void updateActions();
    /// The current row changed.
    virtual void currentRowChanged() {}
    /// After the filter text changed and the list was filtered again.
    virtual void filterChanged() {}
    /// The name of the owning window in layout keys: its class name.
    virtual QString ownerKeyName() const;
    /// Opens the list with the parameters it holds; subclasses may add their own bookkeeping.
    virtual void reopen();
    /// Emits listChanged and updates the states; call after opening the list yourself.
    void afterOpen();
    QVBoxLayout* panelLayout() const { return m_panelLayout; }

private:
    void titleClicked(int column);

    QString m_className;
    QString m_keyField;
    QVBoxLayout* m_panelLayout = nullptr;
    QString m_loadedKey;
    bool m_readOnly = false;
    std::function<void()> m_activated;
};

/// The colour of rows of disabled objects.
inline const QColor DisabledRowColor = QColor(Qt::gray);
/// Shown when the server keeps a record the user asked to delete.
inline const QString TxtDeleteRefused =
    QStringLiteral("Запись не удалена: она еще используется или у вас нет прав на удаление");
