#pragma once

class TUFDBObj;

/// The kinds of node the property selector may answer.
struct UFPropKinds {
    bool numbers = false;
    bool dates = false;
    bool strings = false;
    bool objects = false;
};

/// Whether the selector's "OK" takes the node: a property of an allowed type (numbers 5 and 6, dates 7,
/// strings 4) of a relation that is no detail, or, with objects allowed, an object that is neither a detail
/// nor an extra-data parameter. Groups (no database item: nullptr), Boolean and other properties never.
bool FltPropAllowed(const TUFDBObj* node, const UFPropKinds& kinds);
