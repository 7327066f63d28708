#include "autoposting/ApSpanHeader.h"

#include <QPainter>

ApSpanHeader::ApSpanHeader(int firstSpanned, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_first(firstSpanned) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // The title stays as it is whichever cell is current.
    setHighlightSections(false);
}

void ApSpanHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (logicalIndex < m_first || m_first >= count()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // Each spanned section draws its own slice of one section as wide as all of them.
    const int last = count() - 1;
    QRect whole = rect;
    whole.setLeft(sectionViewportPosition(m_first));
    whole.setRight(sectionViewportPosition(last) + sectionSize(last) - 1);
    painter->save();
    painter->setClipRect(rect);
    QHeaderView::paintSection(painter, whole, m_first);
    painter->restore();
}
