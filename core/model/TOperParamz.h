#pragma once

#include "platform/data/Value.h"

#include <QObject>
#include <QPointer>
#include <QString>

/// How an automatic visa for a batch ended: visaed only when the visa was stored; a refusal's caption and
/// text, which the batch shows naming the operation instead of the editor showing them.
struct AutoVisaOutcome {
    bool visaed = false;
    QString caption;
    QString text;
    /// The refusing editor, left open for the user.
    QPointer<QObject> editor;
};

/// How an operation editor opens; passed and copied by value.
struct TOperParamz {
    int id_Oper = -1;    // -1: a new operation; the closing editor writes the saved id back
    int id_OperSrc = -1; // in copy mode, the copied operation
    bool is_Mirr = false;
    bool ReadOnly = false;
    ravel::Value id_OperParent;
    bool Correct = false;
    bool IsCopy = false;
    bool OffSameDay = false; // with IsCopy: the new offset takes the source's date
    bool MakePay = false;    // with IsCopy: a payment for the source from the three Pay members
    bool DelMode = false;
    bool IsRez = false;
    bool AutoViza = false; // visa without showing the editor
    // With AutoViza, in a batch: the outcome is told here and a refusal is left to the batch to show.
    AutoVisaOutcome* VisaOutcome = nullptr;
    int OwnerTag = 0; // positive: the owner is told the negated id
    bool FromGen = false;
    bool OneWare = false; // with IsCopy: a one-line ware operation for the source
    ravel::Value PayCurrency;
    ravel::Value PayTypeIn;
    ravel::Value PaySumm;
};

inline void InitOperParamz(TOperParamz& p) {
    p = TOperParamz{};
}
