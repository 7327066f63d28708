#pragma once

#include "operations/finance/MoneyEditorWindow.h"

class TfOperEmpty;

/// "Пустая": the window of the empty operation editor over TfOperEmpty. It stores the operation before it
/// closes, so that a refused store keeps the window, and the user's text, open with the reason shown.
class TOperEmpty : public MoneyEditorWindow {
    Q_OBJECT
public:
    explicit TOperEmpty(QWidget* parent = nullptr);

    /// What the window stored already counts; otherwise stores now (the automatic visa).
    bool SaveProp() override;

    void visaClicked();
    bool confirmOk() override;

protected:
    void InitEditor(const TOperParamz& params) override;

private:
    TfOperEmpty* fOperEmpty1 = nullptr;
    /// Stores now; a refusal is shown and answers false with the window left as it was.
    bool storeInWindow();

    bool m_stored = false;
};
