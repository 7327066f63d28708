#pragma once

#include "autoposting/model/ApListModel.h"
#include "catalogs/base/TCatalogFrame.h"

/// What the condition list and the template list share: copying a row into a new one through the editor,
/// marking every row, deleting the marked rows with the server's answers read, and going to the row an
/// editor saved (WM_SAVED with its id).
class TApListFrame : public TCatalogFrame {
    Q_OBJECT
public:
    TApListFrame(QWidget* parent, const QString& className, const QString& keyField);

    struct ListActions {
        QAction* aCopy = nullptr;
        QAction* aSelAll = nullptr;
    };
    const ListActions& listActions() const { return m_list; }

    void AddExecute() override { openEditor(-1, false); }
    void EditExecute() override;
    void DelExecute() override;
    void CopyExecute();

protected:
    /// The width of a list's name column until the user sets one.
    static constexpr int NameColumnWidth = 260;

    bool event(QEvent* event) override;
    void currentRowChanged() override;
    /// Opens the row's editor (id -1: a new row) with this frame told of its save.
    virtual void openEditor(qint64 id, bool copy) = 0;
    /// Deletes the rows; the number the server refused.
    virtual int removeRows(const QVector<ravel::Value>& ids) = 0;
    /// The message for rows the server kept.
    virtual QString notDeletedText(int kept) const = 0;
    /// The question before deleting the current row, and before deleting several ("%1": how many).
    virtual QString askDeleteOne() const = 0;
    virtual QString askDeleteMany() const = 0;

    ApListModel m_lists;
    ListActions m_list;
};
