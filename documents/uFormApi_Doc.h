#pragma once

/// Sets the document openers in their slots of core/Openers.h.
void RegisterDocumentOpeners();
