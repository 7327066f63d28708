#pragma once

/// The answer of the batch visa for each operation of its list, one byte each. With the editors' checks
/// asked for, the server judges an operation as its editor's automatic visa would before visaing it, and the
/// batch ends at the first operation it cannot visa: those before it are visaed, those after it untouched.
namespace visaverdict {

enum Code : char {
    /// Refused by the server itself: not seen by the user, deleted, a revision, its day closed, no right.
    Refused = 0,
    /// Visaed now, or before.
    Visaed = 1,
    /// After the operation that ended the batch: nothing was done.
    NotReached = 2,
    /// A check that asks the user, or that only the editor can judge: the editor's automatic visa decides.
    NeedsEditor = 3,
    /// A kind no editor opens: passed by, not visaed.
    NoEditor = 4,
    /// The editor offers no visa: no visa right, read-only for the user, a ware opening balance.
    CannotVisa = 10,
    /// A representative without its counterparty.
    ReprNoCounterparty = 11,
    /// The operation's sides are not complete.
    Incomplete = 12,
    /// No settlement currency.
    NoCurrency = 13,
    /// A line takes more of a ware than its warehouse holds; the details come with the answer.
    Stock = 14,
};

/// True for the codes that end a batch checked as the editors check.
inline bool stops(char code) {
    return code != Visaed && code != NoEditor && code != NotReached;
}

} // namespace visaverdict
