#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The invoice, the VAT invoice and the consignment note: headers saved as packed records, their lines, and
/// the representative's and ware's details they are filled from.
struct InvoiceFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
