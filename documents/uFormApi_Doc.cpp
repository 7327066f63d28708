#include "documents/uFormApi_Doc.h"

#include "core/Openers.h"
#include "documents/TDoc_WHOrd.h"
#include "documents/TInv.h"

void RegisterDocumentOpeners() {
    Openers::get().OpenDocWHOrd.set(&ShowDocWHOrd);
    Openers::get().OpenDocInv.set(&ShowDocInv);
}
