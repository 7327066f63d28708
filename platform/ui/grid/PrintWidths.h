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

/// A text as printed in a cell `width` wide, as lines joined by '\n': whole on one line when it fits; else
/// its words wrapped onto as many lines as they need, a word wider than the width broken between its
/// characters. Its own line breaks are kept. Nothing is left out: the row grows to the lines instead, up
/// to `maxLines` (a page's worth; 0: no limit), whose last then ends in "…". A width narrower than four
/// letters (a column put out of sight) gets the text on one line, cut to it.
QString wrappedForPaper(const QFont& font, const QString& text, double width, int maxLines = 0);

} // namespace ravel
