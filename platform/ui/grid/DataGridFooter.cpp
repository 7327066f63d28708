/*
 * Paints the footer cells of a grid and shows their tooltips, reading column positions from a
 * header view so that cells and titles line up. Text, alignment and tips come from functions the
 * owner supplies; no cell content is stored here. With a frozen header set, the scrolling columns
 * are painted first, clipped to its right, and the frozen ones follow in a second pass. Painting
 * and hit testing apply the same left offset and frozen width, so both find the same column at a
 * given place.
 */
#include "platform/ui/grid/DataGridFooter.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace ravel {

DataGridFooter::DataGridFooter(QHeaderView* header, QWidget* parent) : QWidget(parent), m_header(header) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Positions are read from the header at each paint, so a repaint is enough to follow a change
    // there.
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    setVisible(false);
}

void DataGridFooter::setRowCount(int rows) {
    m_rows = qMax(0, rows);
    setVisible(m_rows > 0);
    updateGeometry();
    update();
}

void DataGridFooter::setLeftOffset(int px) {
    m_left = px;
    update();
}

int DataGridFooter::lineHeight() const {
    return fontMetrics().height() + 6;
}

QSize DataGridFooter::sizeHint() const {
    // The extra pixel holds the bottom line of the last row: two rows of 20 px need 41.
    return QSize(100, m_rows * lineHeight() + 1);
}

void DataGridFooter::setFrozenHeader(QHeaderView* frozen) {
    m_frozen = frozen;
    update();
}

bool DataGridFooter::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip || !m_tip)
        return QWidget::event(e);
    const QPoint at = static_cast<QHelpEvent*>(e)->pos();
    const int frozenRight = m_frozen ? m_left + m_frozen->length() : 0;
    // The header expects its own coordinates, hence the subtraction. With an offset of 20 and a
    // frozen length of 100, x = 110 lies left of 120 and asks the frozen header about 90.
    const int logical = m_frozen && at.x() < frozenRight ? m_frozen->logicalIndexAt(at.x() - m_left)
                                                         : m_header->logicalIndexAt(at.x() - m_left);
    const int row = at.y() / qMax(1, lineHeight());
    const QString tip = logical >= 0 && row < m_rows ? m_tip(logical, row) : QString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        e->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
    }
    return true;
}

void DataGridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const auto frozen = [this](int logical) { return m_frozen && !m_frozen->isSectionHidden(logical); };
    const int frozenRight = m_frozen ? m_left + m_frozen->length() : 0;
    p.save();
    // Scrolled columns can lie partly beneath the frozen ones; the clip keeps them from painting
    // there.
    p.setClipRect(QRect(frozenRight, 0, width() - frozenRight, height()));
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (logical < 0 || m_header->isSectionHidden(logical) || frozen(logical))
            continue;
        paintColumn(p, logical, m_left + m_header->sectionViewportPosition(logical),
                    m_header->sectionSize(logical));
    }
    p.restore();
    for (int v = 0; m_frozen && v < m_frozen->count(); ++v) {
        const int logical = m_frozen->logicalIndex(v);
        if (logical >= 0 && frozen(logical))
            paintColumn(p, logical, m_left + m_frozen->sectionViewportPosition(logical),
                        m_frozen->sectionSize(logical));
    }
}

void DataGridFooter::paintColumn(QPainter& p, int logical, int x, int w) {
    // Columns wholly outside the widget are skipped, which also spares the calls for their texts.
    if (x + w < 0 || x > width())
        return;
    const int lineH = lineHeight();
    const QColor grid = palette().mid().color();
    const Qt::Alignment align = m_align ? m_align(logical) : Qt::Alignment(Qt::AlignLeft);
    for (int row = 0; row < m_rows; ++row) {
        const QRect r(x, row * lineH, w, lineH);
        p.setPen(grid);
        // drawRect covers one pixel more than the rectangle's size. The width is cut by one to
        // stay inside the column, while the height is kept so that adjoining rows share a line.
        p.drawRect(r.adjusted(0, 0, -1, 0));
        if (!m_text)
            continue;
        p.setPen(palette().windowText().color());
        const QString text = m_text(logical, row);
        // The margins of 3 px and 4 px make up the 7 px taken from the width when the text is
        // elided.
        p.drawText(r.adjusted(3, 0, -4, 0),
                   static_cast<int>((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                   fontMetrics().elidedText(text, Qt::ElideRight, w - 7));
    }
}

} // namespace ravel

#include "moc_DataGridFooter.cpp"
