/*
 * Keeps the methods and providers of one server object in two hashes keyed by caseless name.
 * Adding a name twice ends the process, while replacing overwrites quietly. Lookups answer a
 * pointer into the hash, or null for an unknown name.
 */
#include "server/main/service/ServiceRegistry.h"

#include <QStringList>

namespace ravel::server {

void ServiceRegistry::addMethod(MethodDef def) {
    const CaselessName key{def.name};
    // Two families claiming one name is a build fault: the second would silently win.
    if (m_methods.contains(key))
        qFatal("%s: method \"%s\" registered twice", qPrintable(m_objectName), qPrintable(def.name));
    // def gives up its name here, so the key has to be built first.
    m_methods.insert(key, std::move(def));
}

void ServiceRegistry::addProvider(ProviderDef def) {
    const CaselessName key{def.name};
    if (m_providers.contains(key))
        qFatal("%s: provider \"%s\" registered twice", qPrintable(m_objectName), qPrintable(def.name));
    m_providers.insert(key, std::move(def));
}

void ServiceRegistry::replaceMethod(MethodDef def) {
    CaselessName key{def.name};
    m_methods.insert(std::move(key), std::move(def));
}

const MethodDef* ServiceRegistry::method(const QString& name) const {
    auto it = m_methods.constFind(CaselessName{name});
    // The pointer leads into the hash: a later add or replace may invalidate it or change what it
    // shows.
    return it == m_methods.constEnd() ? nullptr : &it.value();
}

const ProviderDef* ServiceRegistry::provider(const QString& name) const {
    auto it = m_providers.constFind(CaselessName{name});
    return it == m_providers.constEnd() ? nullptr : &it.value();
}

QStringList ServiceRegistry::methodNames() const {
    QStringList out;
    // Names come in hash order, not sorted, spelled as they were registered.
    for (const MethodDef& m : m_methods)
        out << m.name;
    return out;
}

QStringList ServiceRegistry::providerNames() const {
    QStringList out;
    for (const ProviderDef& p : m_providers)
        out << p.name;
    return out;
}

} // namespace ravel::server
