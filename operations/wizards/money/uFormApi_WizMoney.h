#pragma once

class QObject;
struct TParamBlnc;

// The openers of the write-off, settling and transfer wizards: each call opens a new top-level window.

/// "Списание остатков со счета"; the record is not read.
void ShowWizNoDeptAcc(const TParamBlnc& params);
/// "Списание задолженности с контрагентов": settling mode, or with offPayment the offset of payments; the
/// record's counterparty, when given, is chosen already in its business.
void ShowWizNoDeptCA(const TParamBlnc& params, bool offPayment);
/// "Перевод остатков на другой склад"; the record is not read. The owner hears of the stored operation.
void ShowWizReplaceWare(const TParamBlnc& params, QObject* owner = nullptr);

/// Hands the main window "aWizNoDeptAcc", "aWizNoDeptCA" and "aWizReplaceWare", and the balances their
/// settling opener.
void RegisterMoneyWizards();
