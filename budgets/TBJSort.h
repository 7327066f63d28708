#pragma once

#include "budgets/model/BJSortModel.h"

#include <QDialog>

class QAction;
class QListWidget;
class QPushButton;

/// "Сортировка": the elements of one level of a budget tree put in order and stored from 0. A view over
/// BJSortModel; a refused save is reported and keeps the window open.
class TBJSort : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        QAction* aUpGrp = nullptr;
        QAction* aDownGrp = nullptr;
        QAction* aAlf = nullptr;
    };
    explicit TBJSort(QWidget* parent = nullptr);

    const Actions& actions() const { return m_actions; }
    BJSortModel& model() { return m_model; }
    void Setup(qint64 itemKey, qint64 treeKey);
    /// The names as listed.
    QStringList names() const;

private:
    void fill(const QSet<int>& selected, int current);
    QSet<int> selectedRows() const;
    void UpdateActions();
    void move(bool up);
    void confirm();

    QListWidget* ListBox1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    Actions m_actions;
    BJSortModel m_model;
};

/// Orders the level of the line (itemKey, treeKey -1) or of the section (-1, treeKey); true when stored.
bool ShowBJSort(qint64 itemKey, qint64 treeKey);
