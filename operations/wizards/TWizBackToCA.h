/*
 * Declares a thin wizard window that holds only its page: SetParams loads an operation into it,
 * and TWizForm reaches it through the overrides.
 */
#pragma once

#include "operations/wizards/TWizForm.h"

class TfWizBackToCA;

/// The window of the wizard page TfWizBackToCA.
class TWizBackToCA : public TWizForm {
    Q_OBJECT
public:
    explicit TWizBackToCA(QObject* owner);

    void SetParams(qint64 id_Oper);

protected:
    bool Validate() override;
    bool SaveData() override;
    qint64 noticeId() const override;

private:
    TfWizBackToCA* fWizBackToCA1 = nullptr;
};
