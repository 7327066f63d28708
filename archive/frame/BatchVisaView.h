#pragma once

#include "archive/model/BatchVisa.h"

#include <QString>

class QWidget;

/// What a batch visa (BatchVisa) says to the user, alike wherever it runs: the archive's "Визировать
/// выделенное", the generation and the interest accrual.
namespace batchvisaview {

/// At a refusal with operations after it: names the operation and the reason and asks whether the rest
/// goes on; true for "Да".
bool askGoOn(QWidget* parent, const VisaOper& refused, const QString& reason);
/// The batch's closing message: the count, then the operations not visaed with their reasons; a warning
/// when any was left.
void showEnd(QWidget* parent, const QString& caption, const QString& count, const VisaRun& run);

} // namespace batchvisaview
