#pragma once

/// The parameters of printing an operation's document; the four options belong to the document windows.
struct TDocPrintParams {
    int id_Doc = -1; // -1: no document yet
    int id_Oper = -1;
    bool is_Mirr = false;
    bool Option1 = false;
    bool Option2 = false;
    bool Option3 = false;
    bool Option4 = false;
};

inline void InitDocParams(TDocPrintParams& p) {
    p = TDocPrintParams{};
}
