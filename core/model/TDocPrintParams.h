#pragma once

/// The parameters of opening an operation's document; the window keeps its own copy and writes the new id
/// into it when a new document is saved.
struct TDocPrintParams {
    int id_Doc = -1; // -1: no document yet
    int id_Oper = -1;
    bool is_Mirr = false;
    bool ReadOnly = false; // shown, never saved
    bool Reserved1 = false;
    bool Reserved2 = false;
    bool Reserved3 = false;
};

inline void InitDocParams(TDocPrintParams& p) {
    p = TDocPrintParams{};
}
