#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QListWidget;
class QPushButton;
class QToolBar;

/// "Импорт архива операций": the archive files to restore, gathered in the order they are to be read. The
/// same file may stand twice (the server refuses the second restore of an operation).
class TArcImp : public QDialog {
    Q_OBJECT
public:
    explicit TArcImp(QWidget* parent = nullptr);

    /// The dialog's commands, each named as its object.
    struct Actions {
        QAction* aOpen = nullptr;
        QAction* aDelete = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    /// The listed files, in list order.
    QStringList files() const;
    /// "Открыть": appends the files; none given asks for them.
    void OpenClick(const QStringList& chosen = QStringList());
    /// "Удалить": the selected entry goes; the one now at its place, else the last, becomes selected.
    void DeleteClick();
    void updateActions();

private:
    QListWidget* lbFiles = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    Actions m_actions;
};
