#include "documents/uFormApi_Doc.h"

#include "core/Openers.h"
#include "documents/TAF.h"
#include "documents/TDAcc.h"
#include "documents/TDoc_WHOrd.h"
#include "documents/TFinalAct.h"
#include "documents/TInv.h"
#include "documents/TWBill.h"
#include "documents/TWarrant.h"

void RegisterDocumentOpeners() {
    Openers::get().OpenDocWHOrd.set(&ShowDocWHOrd);
    Openers::get().OpenDocInv.set(&ShowDocInv);
    Openers::get().OpenDocAF.set(&ShowDocAF);
    Openers::get().OpenDocWBill.set(&ShowDocWBill);
    Openers::get().OpenDocWarrant.set(&ShowDocWarrant);
    Openers::get().OpenDocFinalAct.set(&ShowDocFinalAct);
    Openers::get().OpenDocDAcc.set(&ShowDocDAcc);
}
