#pragma once

#include "core/RelatedOpers.h"

class QWidget;

/// The archive frame of the operations related to one, on an editor's page: made when list is nullptr,
/// then its rows read again (the archive rows of ten years back and forth, or the host's own rows).
void ShowRelatedArc(QWidget* page, QWidget*& list, const RelatedOpers& what);
