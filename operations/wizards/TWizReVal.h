/*
 * Declares the revaluation window, which starts from a warehouse and a ware instead of an
 * operation's id and adds a summary after saving.
 */
#pragma once

#include "operations/wizards/TWizForm.h"
#include "platform/data/Value.h"

class TfWizReVal;

/// "Переоценка": the revaluation wizard's window around its page.
class TWizReVal : public TWizForm {
    Q_OBJECT
public:
    explicit TWizReVal(QObject* owner);

    void SetParams(const ravel::Value& warehouse, qint64 ware);

protected:
    bool Validate() override;
    bool SaveData() override;
    void AfterSave() override;
    qint64 noticeId() const override;

private:
    TfWizReVal* fWizReVal1 = nullptr;
};
