#pragma once

#include "core/ModelCheck.h"

#include <QString>
#include <QWidget>

class QAction;
class QBoxLayout;
class QGroupBox;
class QPushButton;
class QToolButton;
class WizChosenList;
namespace ravel {
class DataGrid;
}

/// What the write-off and settling wizard windows share: a source group on the left, the four transfer
/// buttons, the chosen list on the right, "OK" and "Отмена", and the cycle of a wizard window: the check,
/// the confirmation, one run, the summary and the archive's refresh. A run that fails leaves the window
/// open with its choices and the reason, and closing it afterwards asks again before running again.
class TWizListWindow : public QWidget {
    Q_OBJECT
public:
    ~TWizListWindow() override;

    QGroupBox* gbSource = nullptr;
    QBoxLayout* sourceLayout = nullptr;
    QAction* aAddOne = nullptr;
    QAction* aDelOne = nullptr;
    QAction* aAddAll = nullptr;
    QAction* aDelAll = nullptr;
    QGroupBox* gbChosen = nullptr;
    ravel::DataGrid* grdCA = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    /// 0 none, 1 after a successful run, 2 "Отмена".
    int modalResult() const { return m_modalResult; }
    /// Check, confirmation, run; closes after a successful run.
    void btnOkClick();
    /// Check, confirmation, run; true when the run stored its operations.
    bool runCycle();
    void btnCancelClick();

protected:
    struct Outcome {
        QString message;      // the summary shown after the run
        qint64 refreshId = 0; // the operation the archive is refreshed on
    };
    TWizListWindow(const QString& className, const QString& caption, const QString& chosenTitle);
    /// The model's chosen list, shown in grdCA; subclasses set it first thing (the model is theirs).
    void setChosenList(WizChosenList& list);

    virtual ModelCheck check() = 0;
    virtual QString confirmText() const = 0;
    /// Runs the model; raises with the reason when nothing was stored.
    virtual Outcome run() = 0;
    /// Moves the focus to the control of a check's field.
    virtual void focusField(const QString& field);
    virtual void addOne() = 0;
    virtual void addAll() = 0;

    /// Enables "OK", "<" and "<<" as the chosen list holds entries.
    virtual void updateChosenActions();
    /// Progress of the run in the progress window.
    void showProgress(const QString& text, int position, int count);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString placementKey() const;

    WizChosenList* m_list = nullptr;
    QString m_className;
    int m_modalResult = 0;
    bool m_placed = false;
};
