#pragma once

namespace ravel::server {

class ServiceRegistry;

/// "OP_OperWareAdd_BackToCA": one ware line added to an operation a wizard generates, under the same rules
/// as the editor's line packets (the operation writable by the session, a ware and measure of its
/// business, the stock rule judged at once, one more version and a history row).
class WizardLineFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
