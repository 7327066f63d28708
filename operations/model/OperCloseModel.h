#pragma once

#include "core/model/TOperParamz.h"

#include <QString>

class DataModule;
namespace ravel {
class ClientDataSet;
}

/// The closing cycle's decisions and server calls, without a window: what a closing result asks for, which
/// right a visa needs, the server action and its failure message, and what the owner is told.
class OperCloseModel {
public:
    /// Closing results of an editor, which are also the actions they ask for.
    enum Result { None = 0, Ok = 1, Cancel = 2, Ship = 4, Delete = 5, Visa = 6, Mark = 7 };

    /// The failure box of a server action; empty text: it succeeded.
    struct Failure {
        QString text;
        QString caption;
        bool yesNo = false; // the mark's box asks Yes/No (its answer is not used)
        bool failed() const { return !text.isEmpty(); }
    };

    /// Results that save the operation before acting.
    static bool savesFirst(int result);
    /// The operation may be acted on after the save: it exists on the server, and the save succeeded or the
    /// result is one whose button saved before closing. A never created operation is never acted on.
    static bool countsAsSaved(int result, bool saved, int id_Oper);

    /// The visa right of the operation row (one function for every caller, common/OperRights.h); 0: none.
    static int visaRight(const ravel::ClientDataSet& row);
    /// The user holds the row's visa right in the row's business.
    static bool hasVisaRight(DataModule& dm, const ravel::ClientDataSet& row);
    /// After OK a visa is offered for kinds 1, 101, 2, 102, 3, 103 and 4 only, with the right held and the
    /// row complete.
    static bool mayOfferVisa(DataModule& dm, const ravel::ClientDataSet& row);
    /// Action 1 asks the visa question: the row is not visaed, the editor allowed it and mayOfferVisa.
    static bool visaQuestionDue(DataModule& dm, const ravel::ClientDataSet* row, bool mayVisa);
    /// Action 6 removes the visa of a visaed row and visas any other.
    static bool removesVisa(const ravel::ClientDataSet* row);
    /// Action 7: a marked row (-1) is unmarked, any other marked.
    static int newState(const ravel::ClientDataSet* row);

    /// The WParam of the window message the owner receives after the action.
    static qint64 noticeId(const TOperParamz& p, bool stayHereCopy);

    // Server actions on the operation (the session's main connection).
    static Failure setVisa(DataModule& dm, int id_Oper);
    static Failure delVisa(DataModule& dm, int id_Oper);
    static Failure setState(DataModule& dm, int id_Oper, int state);
    static Failure deleteOper(DataModule& dm, int id_Oper);
};
