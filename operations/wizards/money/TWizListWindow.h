#pragma once

#include "core/model/ModelCheck.h"
#include "operations/wizards/TWizForm.h"

#include <QString>

class QAction;
class QBoxLayout;
class QGroupBox;
class TfBsnSelector;
class TfCurSelector;
class WizChosenList;
namespace ravel {
class DataGrid;
}

/// What the write-off, settling and ware transfer wizard windows share on top of the wizard window cycle: a
/// source group on the left, the four transfer buttons and the chosen list on the right. "OK" checks and
/// asks; the close then runs the model once, shows the summary and refreshes the archive. A run that fails
/// leaves the window open with its choices and the reason, and closing it afterwards asks again.
class TWizListWindow : public TWizForm {
    Q_OBJECT
public:
    ~TWizListWindow() override;

    /// ">", "<", ">>", "<<": one, or all, over to the chosen list and back.
    struct Actions {
        QAction* aAddOne = nullptr;
        QAction* aDelOne = nullptr;
        QAction* aAddAll = nullptr;
        QAction* aDelAll = nullptr;
    };
    const Actions& actions() const { return m_actions; }

protected:
    QGroupBox* gbSource = nullptr;
    QBoxLayout* sourceLayout = nullptr;
    QGroupBox* gbChosen = nullptr;
    ravel::DataGrid* grdCA = nullptr;
    Actions m_actions;

    struct Outcome {
        QString message;      // the summary shown after the run
        qint64 refreshId = 0; // the operation the archive is refreshed on
    };
    TWizListWindow(const QString& caption, const QString& chosenTitle, QObject* owner = nullptr);
    /// The model's chosen list, shown in grdCA; subclasses set it first thing (the model is theirs).
    void setChosenList(WizChosenList& list);
    /// The source's business chooser (fBsnSelector1, no user preset) and currency chooser (fCurSelector1),
    /// in the source group; the caller places them.
    TfBsnSelector* makeBusinessSelector();
    TfCurSelector* makeCurrencySelector();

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
    /// What the reason of a failed run starts with; empty leaves the reason as the run raised it.
    virtual QString failurePrefix() const;
    /// Progress of the run in the progress window.
    void showProgress(const QString& text, int position, int count);

    bool Validate() override;
    bool ConfirmOk() override;
    bool HasData() const override;
    bool SaveData() override;
    void AfterSave() override;
    qint64 noticeId() const override { return m_outcome.refreshId; }

private:
    WizChosenList* m_list = nullptr;
    Outcome m_outcome;
};
