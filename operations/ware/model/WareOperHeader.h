#pragma once

#include <QStringList>

namespace ravel {
class ClientDataSet;
}
class DataModule;
struct TOperParamz;

// What the two ware editors (the full one and the opening balance's) do alike to the header row.

/// The change list of a ware operation: the header's fields as the change log holds them, the lines'
/// change between the object fields and the sums. headerSum: the header's own sum ("PriceOper") is
/// listed too (the opening balance keeps its sum there). Changed lines under an unchanged header are
/// still a change the user confirms.
QStringList WareChangeList(ravel::ClientDataSet& header, bool linesChanged, bool headerSum);

/// Stamps a header row being edited as a new copy or correction of the loaded operation: its parent,
/// creator, no date, state, check or visa; a correction's comment names the corrected number.
void StampWareCopy(ravel::ClientDataSet& header, const TOperParamz& params, const DataModule& dm);
