#pragma once

#include <QVector>

namespace ravel {

/// The columns' widths on paper: the screen's widths, each column whose texts they cut widened within the
/// page's spare width (`room` less their sum). When the spare holds every cut column's need, each gets all
/// of it; otherwise each gets a share of the spare in proportion to its need. A column is never narrowed:
/// a print wider than the page is still scaled down to it as a whole.
QVector<double> widenedForPaper(const QVector<double>& widths, const QVector<double>& needed, double room);

} // namespace ravel
