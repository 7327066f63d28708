#pragma once

namespace ravel {
class ClientDataSet;
}

/// What the archive's actions decide on about the current row and the grid's selection.
struct ArcRowFacts {
    bool exists = false; // the archive has rows
    int kind = 0;
    bool incoming = false;
    bool visaed = false;
    bool blocked = false;
    int operState = 0;
    bool hasChecker = false;
    bool hasAcc = false;
    bool hasContrAgent = false;
    bool hasWarehouse = false;
    int selected = 0; // selected rows of the grid

    /// The facts of the dataset's current row (none when it is closed or empty).
    static ArcRowFacts ofCurrent(const ravel::ClientDataSet& ds, int selected);
};

/// The archive's actions the rules decide on, named as their members of `TfArc::Actions` and, for aDoc_*, as
/// the items of the grid's "Документы" menu. Actions not named here keep the frame's own state.
enum class ArcAction {
    aProperty,
    aRefreshe,
    aDelete,
    aNewCopyOper2,
    aNewCor,
    aMakeRez,
    aOperByRez,
    aNewRez,
    aCrOff,
    Action2,
    aDoChangeOper,
    aGen,
    aSetViza,
    aVizaSelected,
    aUnViza,
    aUnVizaSel,
    ADelSel,
    aSetError,
    aUnSetError,
    aGetMi,
    aCancelSeted,
    aSetUser,
    aUnSetUser,
    aKoeff0,
    aKoeff1,
    aKoeffn1,
    aShowOperRepl,
    aA2,
    aB2,
    aWHRep,
    aBackToCA,
    aBackFromCA,
    aReplaceWare,
    aDoc_ShowWHOrd,
    aDoc_ShowInv,
    aDoc_ShowDAcc,
    aDoc_ShowWarrant,
    aDoc_ShowAF,
    aDoc_ShowWBill,
    aDoc_ShowPayIn,
    aDoc_ShowActCL,
    aDoc_ShowFinalAct,
};

/// When each action on operations is enabled.
class ArcActionRules {
public:
    static bool enabled(ArcAction action, const ArcRowFacts& row);
};
