#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Lists of archive rows beside the archive itself: the rows a buffer file names ("dsBufImp"), the rows of
/// one balance cell ("dsBlnDetail") and the operation-list reports ("dsArcOld", "dsMinus", "dsFoget",
/// "dsSelf"). Every list sends the whole archive row of the operations the user sees.
class OpListFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
