#pragma once

#include <QString>

/// What tells one document kind from another in the window cycle: its providers, save method, numbering,
/// template and captions. Each document's model hands its own to DocModel.
struct DocKind {
    QString className; // the window's class: its registry key
    QString keyField;  // the header's id; "@" + keyField is the providers' parameter
    QString headerProvider;
    QString linesProvider; // empty: a document without ware lines
    QString saveMethod;
    int numberingCode = 0; // the first argument of "GetDoc_Num2"
    QString templateName;  // in "docs_templ" beside the program
    QString captionNew;
    QString captionExisting; // followed by the number
    QString printName;       // the document's name on paper and over its print preview
    // A document that ships wares: a reservation's lines come through "dsOperWare201" when "FFF201" is on,
    // a new document takes what is left to ship of each line and drops the lines left with none.
    bool reservationLines = false;
    // The registry keys of the grid layout and the window placement under RegKeyPath; empty: className.
    QString gridKey;
    QString placementKey;

    bool hasLines() const { return !linesProvider.isEmpty(); }
};
