#pragma once

#include "core/IOper.h"
#include "platform/ui/UnsavedWork.h"

#include <QPointer>
#include <functional>

/// The window part every operation editor shares: a top-level window that keeps its opener (the owner,
/// which may be gone) and parameters; its buttons only choose a closing result and close, and closing runs
/// the closing cycle (OperEditorClosed) and frees the window; a save the server refuses keeps it open.
class TOperEditor : public IOper, public ravel::UnsavedWork {
    Q_OBJECT
public:
    explicit TOperEditor(QWidget* parent = nullptr);

    /// Keeps the owner and parameters, then loads through InitEditor.
    void Initialize(QWidget* owner, const TOperParamz& params) final;
    QWidget* GetSelf() override { return this; }
    bool GetbtnVisaEn() override { return false; }
    bool holdsUnsavedWork() override { return false; }

    /// What a button does: choose the result and close.
    void closeWith(int result);
    QWidget* owner() const { return m_owner.data(); }
    const TOperParamz& params() const { return m_params; }
    /// "Снять визу": asks, removes the visa and loads the operation again for editing; a refusal is shown.
    void unvisa(TOperParamz params);

protected:
    /// Loads the operation the parameters name and sets the window up.
    virtual void InitEditor(const TOperParamz& params) = 0;
    /// Takes the operation as the loaded window shows it, to tell later whether anything was typed.
    virtual void markLoaded() {}
    void closeEvent(QCloseEvent* event) override;
    /// Escape no control took closes the window as its cancel button does.
    void keyPressEvent(QKeyEvent* event) override;
    /// The close query of an editor closed without a result or with Cancel while it holds unsaved work:
    /// "Сохранить операцию?" — Cancel keeps the window, Yes runs what OK runs (saveOk) and goes on closing
    /// with OK when that passes, No closes. True when the close may go on.
    bool closeQuery(QCloseEvent* event, const std::function<bool()>& saveOk);

private:
    QPointer<QWidget> m_owner;
    TOperParamz m_params;
    bool m_closed = false;
};
