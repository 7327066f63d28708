/*
 * Declares a thin wizard window that owns no data itself: SetParams loads an operation into the
 * page, and the overrides let TWizForm drive it.
 */
#pragma once

#include "operations/wizards/TWizForm.h"

class TfWizBackFromCA;

/// The window of the wizard page TfWizBackFromCA.
class TWizBackFromCA : public TWizForm {
    Q_OBJECT
public:
    explicit TWizBackFromCA(QObject* owner);

    void SetParams(qint64 id_Oper);

protected:
    bool Validate() override;
    bool SaveData() override;
    qint64 noticeId() const override;

private:
    TfWizBackFromCA* fWizBackFromCA1 = nullptr;
};
