#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <array>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// One rate source: the page template, the table of the page and its columns of name, ISO code, number
/// code, units and rate (from 1).
struct RateSource {
    int id = -1; // -1: a new one
    QString name;
    QString urlTemplate;
    int table = 0;
    std::array<int, 5> cols{};
};

/// The rate sources: their list ("dsURLList"), one source read ("dsURLProp"), saved ("Crn_URLAdd",
/// "Crn_URLEdit") and deleted ("Crn_URLDel").
class RateSourceModel {
public:
    explicit RateSourceModel(DataModule& session) : m_session(session) {}

    /// Points a list at "dsURLList".
    void bindList(ravel::ClientDataSet& list) const;
    /// The stored source of the record's id; a source the server does not hold reads empty.
    void load(RateSource& source) const;
    /// Stores the source in one server transaction; a new one takes the id the server gives. False, with
    /// nothing stored, when the server refused; an error that stops it reaches the caller, nothing stored
    /// either.
    bool save(RateSource& source) const;
    /// Deletes a source; whether the server did.
    bool remove(const ravel::Value& id) const;

private:
    DataModule& m_session;
};
