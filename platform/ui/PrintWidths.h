#pragma once

#include <QString>
#include <QVector>

class QFont;

namespace ravel {

/// The columns' widths on paper: the screen's widths, each column whose texts they cut widened within the
/// page's spare width (`room` less their sum). When the spare holds every cut column's need, each gets all
/// of it; otherwise each gets a share of the spare in proportion to its need. A column is never narrowed:
/// a print wider than the page is still scaled down to it as a whole.
QVector<double> widenedForPaper(const QVector<double>& widths, const QVector<double>& needed, double room);

/// A caption as printed in a cell `width` wide: whole on one line when it fits; else its words on up to
/// `maxLines` lines (joined by '\n') when each word fits the width; else one line ending in "…".
QString captionForPaper(const QFont& font, const QString& caption, double width, int maxLines);

} // namespace ravel
