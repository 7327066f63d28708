#pragma once

namespace ravel {
class ClientDataSet;
}

/// What a money editor's window asks of its frame: the operation's identity, and OK's checks with the
/// change confirmation. The closing cycle's store the window asks of the model itself.
class MoneyFrame {
public:
    virtual ~MoneyFrame() = default;

    /// -1 until a new operation is stored.
    virtual int GetOperID() const = 0;
    /// The checks, then the change confirmation; false leaves the window open.
    virtual bool SaveWithConfirm() = 0;
    /// Edits not yet in the header count.
    virtual bool IsModified() = 0;
    /// Takes the operation as the loaded frame shows it.
    virtual void markLoaded() {}
    /// An operation, new or stored, nobody has typed into since markLoaded: closing it loses nothing. What
    /// loading and the controls wrote into its rows counts for nothing.
    virtual bool untouched() { return false; }
    /// The dataset of the operation header.
    virtual ravel::ClientDataSet* operCDS() = 0;
};
