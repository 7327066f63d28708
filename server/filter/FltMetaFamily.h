#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The filter object's universes: relations ("dsGetObj") and properties ("dsGetUnivPropList") of a
/// universe, the extra-data names of a business ("dsOperExtDataNamez"), the objects a condition's value is
/// chosen from ("dsObj": the catalog's, and an extra-data parameter's numbers) and one object's name
/// ("FLT_ObjGetProp").
class FltMetaFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
