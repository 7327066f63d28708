#pragma once

#include "platform/data/PackedLayout.h"

namespace ravel {

// The byte layouts of the records some server methods take packed. The client packs them and the server
// unpacks them by these same tables, so the two sides cannot drift apart.

/// One archived operation (2603 bytes).
const PackedLayout& arcOperLayout();
/// One ware line of an archived operation (80 bytes).
const PackedLayout& arcOperWareLayout();
/// Header of the consignment note (5850 bytes).
const PackedLayout& wbillLayout();
/// Header of the waybill (7599 bytes).
const PackedLayout& invLayout();
/// Header of the VAT invoice (3054 bytes).
const PackedLayout& afLayout();

} // namespace ravel
