#pragma once

#include "budgets/model/BJGatherList.h"

#include <QDialog>
#include <functional>

class QAction;
class QGroupBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;

/// What the two windows that gather objects for a budget share: the catalog on the left, the buttons that
/// move objects across, the gathered list on the right, and "OK" that hands each gathered object on.
class TMultiSelectBase : public QDialog {
    Q_OBJECT
public:
    /// Called once per gathered object, in the list's order: (object id, name).
    using Add = std::function<void(qint64 id, const QString& name)>;
    struct Actions {
        QAction* aAddOne = nullptr;
        QAction* aDelOne = nullptr;
        QAction* aAddAll = nullptr;
        QAction* aDelAll = nullptr;
    };

    const Actions& actions() const { return m_actions; }
    const BJGatherList& gathered() const { return m_list; }
    /// Hands every gathered object to add under the progress window.
    void AddGathered(const Add& add, const QString& progressText);

protected:
    TMultiSelectBase(const QString& sourceCaption, const QString& chosenCaption, QWidget* parent);

    /// The source's selected rows (or its current one) and all its rows.
    virtual void addSelected() = 0;
    virtual void addEvery() = 0;
    virtual bool sourceEmpty() const = 0;

    void gather(qint64 id, const QString& name);
    void updateSourceActions();
    void updateChosenActions();

    QGroupBox* gbSource = nullptr;
    QVBoxLayout* sourceLayout = nullptr;

private:
    void showList();

    QListWidget* grdCA = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    Actions m_actions;
    BJGatherList m_list;
};
