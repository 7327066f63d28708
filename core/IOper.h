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

private:
    int m_modalResult = 0;
};
