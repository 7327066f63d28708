#pragma once

#include "core/model/TOperParamz.h"

#include <QWidget>

namespace ravel {
class ClientDataSet;
}

/// The base window of the operation editors, a top-level window; the openers drive every editor through
/// these operations, in this order.
class IOper : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    /// Whether the loaded operation may receive a visa now; on false a non-empty text is shown by the
    /// caller in an error box with the caption.
    virtual bool PrevViza(QString& message, QString& caption) = 0;
    /// Saves the edits; true when something was saved.
    virtual bool SaveProp() = 0;
    /// -1 while a new operation has not been saved.
    virtual int GetID_Oper() = 0;
    /// owner receives the editor's change messages.
    virtual void Initialize(QWidget* owner, const TOperParamz& params) = 0;
    /// The visa button is enabled and visible.
    virtual bool GetbtnVisaEnabled() = 0;
    virtual QWidget* GetSelf() = 0;
    /// The dataset of the operation header.
    virtual ravel::ClientDataSet* GetOperCDS() = 0;
    /// False, with the account balance in available, when the amount taken from the account exceeds it.
    virtual bool CheckAmount(double& available) = 0;
    virtual bool GetbtnVisaEn() = 0;

    /// The closing result the editor's buttons chose (the closing cycle's action codes); 0 for none.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }

    /// While on (an automatic visa, the editor not shown yet), a check's refusal is kept instead of shown:
    /// a box over a hidden window opens in the screen's corner and names no operation.
    void keepRefusals(bool on) {
        m_keepRefusals = on;
        m_keptCaption.clear();
        m_keptText.clear();
    }
    /// Keeps the refusal when the editor the widget stands in keeps them; false when it is to be shown.
    static bool keepRefusal(const QWidget* inside, const QString& caption, const QString& text) {
        auto* editor = inside ? qobject_cast<IOper*>(inside->window()) : nullptr;
        if (!editor || !editor->m_keepRefusals)
            return false;
        editor->m_keptCaption = caption;
        editor->m_keptText = text;
        return true;
    }
    const QString& keptCaption() const { return m_keptCaption; }
    const QString& keptText() const { return m_keptText; }

private:
    int m_modalResult = 0;
    bool m_keepRefusals = false;
    QString m_keptCaption;
    QString m_keptText;
};
