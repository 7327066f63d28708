/*
 * Fills the document slots of the shared opener table with the functions that show the document
 * windows. Callers can then open a document through core/Openers.h without including its window.
 * The registration has to run before a slot is used.
 */
#include "documents/uFormApi_Doc.h"

#include "core/Openers.h"
#include "documents/TAF.h"
#include "documents/TActCL.h"
#include "documents/TDAcc.h"
#include "documents/TDocList.h"
#include "documents/TDoc_WHOrd.h"
#include "documents/TFinalAct.h"
#include "documents/TInv.h"
#include "documents/TPayIn.h"
#include "documents/TWBill.h"
#include "documents/TWarrant.h"

void RegisterDocumentOpeners() {
    Openers& o = Openers::get();
    o.markLinked(Subsystem::Documents);
    o.OpenDocWHOrd.set(&ShowDocWHOrd);
    o.OpenDocInv.set(&ShowDocInv);
    o.OpenDocAF.set(&ShowDocAF);
    o.OpenDocWBill.set(&ShowDocWBill);
    o.OpenDocWarrant.set(&ShowDocWarrant);
    o.OpenDocFinalAct.set(&ShowDocFinalAct);
    o.OpenDocDAcc.set(&ShowDocDAcc);
    o.ShowPayInForOper.set(&ShowPayIn);
    o.ShowActCLForOper.set(&ShowActCL);
    o.OpenDocList.set(&ShowDocList);
    // The command carries no choice of its own, so the list opens with a Null first argument and a
    // 0; the window passed in is ignored.
    o.command(MainCommand::aDocList).set([](QWidget*) { ShowDocList(ravel::Value(), ravel::Value(0)); });
}
