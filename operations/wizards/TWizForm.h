#pragma once

#include "operations/wizards/WizCycle.h"
#include "platform/ui/UnsavedWork.h"

#include <QPointer>
#include <QWidget>

class KeptPlacement;
class QPushButton;
class QVBoxLayout;

/// A wizard window: a top-level window of its own with the OK / "Отмена" panel at the bottom, its
/// placement under RegKeyPath + "\" + its class name, and the closing cycle of WizCycle. After a
/// successful save the opener receives WM_SAVED with noticeId(). It frees itself once closed.
class TWizForm : public QWidget, public ravel::UnsavedWork {
    Q_OBJECT
public:
    explicit TWizForm(QObject* owner);
    ~TWizForm() override;

    const WizCycle& cycle() const { return m_cycle; }
    /// "OK" and "Отмена" as their buttons do (also while a button is disabled).
    void btnOkClick();
    void btnCancelClick();
    bool holdsUnsavedWork() override { return HasData(); }

protected:
    /// The frame's checks (with their messages) and its save (raising with the reason on failure).
    virtual bool Validate() = 0;
    virtual bool SaveData() = 0;
    /// After a successful save, the wait cursor gone: a summary or the archive's refresh.
    virtual void AfterSave() {}
    /// A question after the checks (true: go on) and whether the window holds anything to lose.
    virtual bool ConfirmOk() { return true; }
    virtual bool HasData() const { return true; }
    /// WParam of the message to the opener.
    virtual qint64 noticeId() const { return 0; }

    /// Where the subclass puts its frame, above the bottom panel.
    QVBoxLayout* body() const { return m_body; }

    void closeEvent(QCloseEvent* event) override;

    QPushButton* btnOk = nullptr;

private:
    QPushButton* btnCancel = nullptr;
    WizCycle m_cycle;
    QPointer<QObject> m_owner;
    QVBoxLayout* m_body = nullptr;
    KeptPlacement* m_placement = nullptr;
};
