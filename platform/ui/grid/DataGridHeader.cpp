/*
 * Draws column captions as stacked levels, merging equal upper levels of neighbouring sections
 * into one band, and reports clicks and cut-off titles. The captions determine the height:
 * levelCount() and the upward captions feed titleHeight(), sizeHint() adds the reserve, and
 * titlesChanged() tells the view to lay itself out again. A header may take depth and height from
 * another header instead of its own captions. Painting and tooltips both use fittedTitle(), so
 * they apply the same rule for when a title is cut short.
 */
#include "platform/ui/grid/DataGridHeader.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace ravel {

DataGridHeader::DataGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { titlesChanged(); });
}

QStringList DataGridHeader::captionLevels(int logical) const {
    if (!model())
        return {};
    const QString caption = model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    QStringList parts = caption.split(QLatin1Char('|'));
    for (QString& s : parts)
        s = s.trimmed();
    // With a model set there is at least one part, because splitting an empty caption yields one
    // empty string; titleHeight() relies on this when it takes the last part.
    return parts;
}

void DataGridHeader::followLevelsOf(const DataGridHeader* other) {
    // The source is held by a QPointer, so if that header is destroyed this one goes back to its
    // own captions.
    m_levelSource = other;
    titlesChanged();
}

int DataGridHeader::levelCount() const {
    if (m_levelSource)
        return m_levelSource->levelCount();
    int levels = 1;
    for (int i = 0; i < count() && model(); ++i) {
        if (isSectionHidden(i))
            continue;
        const QString caption = model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // "a|b|c" holds two separators and so counts as three levels.
        levels = qMax(levels, static_cast<int>(caption.count(QLatin1Char('|'))) + 1);
    }
    return levels;
}

int DataGridHeader::captionWidth(const QString& text) const {
    // Stored widths hold for one font only, so a font change empties the cache. The size limit
    // keeps captions that come and go from piling up.
    if (m_widthsFont != font() || m_widths.size() > 1024) {
        m_widthsFont = font();
        m_widths.clear();
    }
    const auto it = m_widths.constFind(text);
    if (it != m_widths.constEnd())
        return it.value();
    return *m_widths.insert(text, fontMetrics().horizontalAdvance(text));
}

bool DataGridHeader::isVertical(int logical) const {
    return model() && model()->headerData(logical, Qt::Horizontal, VerticalTitleRole).toBool();
}

int DataGridHeader::titleHeight() const {
    if (m_levelSource)
        return m_levelSource->titleHeight();
    const int lineH = lineHeight();
    int h = levelCount() * lineH;
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i) || !isVertical(i))
            continue;
        const QStringList parts = captionLevels(i);
        // The upper levels take a line each and the last one runs upwards below them. For "a|b"
        // with 20 px lines and "b" 60 px long this gives 20 + 60 + 16 = 96, against 40 for two
        // plain levels.
        h = qMax(h, static_cast<int>(parts.size() - 1) * lineH + captionWidth(parts.last()) + 16);
    }
    return h;
}

int DataGridHeader::lineHeight() const {
    return fontMetrics().height() + 8;
}

void DataGridHeader::setBottomReserve(int px) {
    // An unchanged reserve returns early, which spares a new layout when the frozen view passes
    // the same value on at every sync.
    if (px == m_reserve)
        return;
    m_reserve = px;
    titlesChanged();
}

void DataGridHeader::titlesChanged() {
    // Remembers the height being announced, so that paintEvent() can notice when the captions have
    // outgrown it.
    m_height = titleHeight();
    updateGeometry();
    // A table view answers this signal by laying out its headers again, and so picks up the new
    // size hint.
    Q_EMIT geometriesChanged();
    viewport()->update();
}

void DataGridHeader::setModel(QAbstractItemModel* m) {
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QHeaderView::setModel(m);
    if (m) {
        // Connected after the base class has made its own connections, so the header has taken in
        // a model change by the time the height is measured.
        connect(m, &QAbstractItemModel::headerDataChanged, this, [this] { titlesChanged(); });
        connect(m, &QAbstractItemModel::modelReset, this, [this] { titlesChanged(); });
        connect(m, &QAbstractItemModel::columnsInserted, this, [this] { titlesChanged(); });
        connect(m, &QAbstractItemModel::columnsRemoved, this, [this] { titlesChanged(); });
    }
    titlesChanged();
}

// Views read only the height of a horizontal header's hint; the base class would measure every title's
// width for it after each reset.
QSize DataGridHeader::sizeHint() const {
    return QSize(length(), titleHeight() + m_reserve);
}

void DataGridHeader::paintEvent(QPaintEvent*) {
    // Captions and hidden sections change without telling the header's size; follow them here.
    const int height = titleHeight();
    if (height != m_height) {
        // -1 means no height has been recorded yet; the first one is stored without asking for a
        // new layout.
        const bool known = m_height >= 0;
        m_height = height;
        if (known) {
            updateGeometry();
            Q_EMIT geometriesChanged();
        }
    }
    QPainter p(viewport());
    const int levels = levelCount();
    const int lineH = lineHeight();

    struct Sec {
        int logical;
        int x;
        int w;
        QStringList parts;
    };
    // Collected in display order without the hidden sections, so bands join columns that are
    // neighbours on screen.
    QVector<Sec> secs;
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (logical < 0 || isSectionHidden(logical))
            continue;
        secs.append(
            {logical, sectionViewportPosition(logical), sectionSize(logical), captionLevels(logical)});
    }
    for (int level = 0; level < levels; ++level) {
        for (int i = 0; i < secs.size();) {
            const Sec& s = secs[i];
            const int n = static_cast<int>(s.parts.size());
            // This caption ended at a higher level, where its last cell was already drawn down to
            // the bottom.
            if (level >= n) {
                ++i;
                continue;
            }
            if (level == n - 1) {
                // The last level fills the rest of the title row. With three levels of 20 px, "a"
                // gets a cell 60 px high, and the "b" of "a|b" runs from 20 to 60.
                const QRect r(s.x, level * lineH, s.w, height - level * lineH);
                const int marker = model()->headerData(s.logical, Qt::Horizontal, SortMarkerRole).toInt();
                const int sortLevel = model()->headerData(s.logical, Qt::Horizontal, SortLevelRole).toInt();
                const QVariant color = model()->headerData(s.logical, Qt::Horizontal, Qt::ForegroundRole);
                paintCell(p, r, s.parts[level], marker, sortLevel, isVertical(s.logical),
                          color.isValid() ? color.value<QColor>() : QColor(),
                          model()->headerData(s.logical, Qt::Horizontal, BoldTitleRole).toBool());
                ++i;
                continue;
            }
            int j = i + 1;
            int w = s.w;
            // A neighbour joins the band when it has a further level below and agrees on every
            // level down to this one. Under "a|x|1" and "b|x|2" the two "x" cells therefore stay
            // apart.
            while (j < secs.size() && secs[j].parts.size() > level + 1 &&
                   secs[j].parts.mid(0, level + 1) == s.parts.mid(0, level + 1)) {
                w += secs[j].w;
                ++j;
            }
            paintCell(p, QRect(s.x, level * lineH, w, lineH), s.parts[level], 0, 0);
            i = j;
        }
    }
    if (m_reserve > 0)
        p.fillRect(QRect(0, height, viewport()->width(), m_reserve), palette().window());
}

void DataGridHeader::paintCell(QPainter& p, const QRect& r, const QString& text, int marker, int level,
                               bool vertical, const QColor& textColor, bool bold) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = r;
    if (textColor.isValid())
        opt.palette.setColor(QPalette::ButtonText, textColor);
    // The style draws the label with the painter's font.
    QFont font = p.font();
    font.setBold(bold);
    const QFontMetrics fm(font);
    const QFont before = p.font();
    p.setFont(font);
    bool wrapped = false;
    const QString shown =
        vertical ? QString() : fittedTitle(fm, text, r.width() - 2 * TitleMargin, r.height(), &wrapped);
    // For a wrapped or upward caption the style gets no text and draws just the cell itself; the
    // caption is painted over it below.
    opt.text = wrapped ? QString() : shown;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    // The style's own indicator stays off because the marker is drawn by hand at the end, where a
    // level number can stand beside it.
    opt.sortIndicator = QStyleOptionHeader::None;
    // The style may leave its own clip behind.
    p.save();
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    p.restore();
    if (wrapped) {
        p.save();
        p.setPen(opt.palette.color(QPalette::ButtonText));
        p.drawText(r.adjusted(TitleMargin, 0, -TitleMargin, 0), Qt::AlignCenter, shown);
        p.restore();
    }
    if (vertical) {
        p.save();
        // From the bottom left corner, after the turn, x runs up the cell and y runs to the right.
        // That is why the text rectangle takes the cell's height as its width.
        p.translate(r.left(), r.bottom());
        p.rotate(-90);
        p.setPen(opt.palette.color(QPalette::ButtonText));
        p.drawText(QRect(0, 0, r.height(), r.width()), Qt::AlignCenter, text);
        p.restore();
    }
    // Put back before the early return, so the next cell starts from the same font and the level
    // number is not drawn bold because of its title.
    p.setFont(before);
    if (marker != 1 && marker != 2)
        return;
    const int h = 5;
    const int cx = r.right() - 8;
    const int cy = r.center().y();
    QPainterPath tri;
    // Half of h is 2 in integer arithmetic, so this triangle has its base at cy + 2 and its tip at
    // cy - 3; the other one mirrors it.
    if (marker == 2) {
        tri.moveTo(cx - h, cy + h / 2);
        tri.lineTo(cx + h, cy + h / 2);
        tri.lineTo(cx, cy - h / 2 - 1);
    } else {
        tri.moveTo(cx - h, cy - h / 2);
        tri.lineTo(cx + h, cy - h / 2);
        tri.lineTo(cx, cy + h / 2 + 1);
    }
    tri.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(tri, palette().windowText());
    if (level > 0) {
        QFont f = p.font();
        f.setPointSizeF(f.pointSizeF() * 0.75);
        p.setFont(f);
        // The number is right-aligned in a box 12 px wide that ends 2 px before the triangle's
        // left corner.
        p.drawText(QRect(cx - h - 14, r.top(), 12, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(level));
    }
    p.restore();
}

QString DataGridHeader::fittedTitle(const QFontMetrics& fm, const QString& text, int width, int height,
                                    bool* wrapped) {
    if (wrapped)
        *wrapped = false;
    // A cell without any width gets the text back unchanged, so callers do not see it as
    // shortened.
    if (width <= 0 || fm.horizontalAdvance(text) <= width)
        return text;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int lines = height / qMax(1, fm.lineSpacing());
    if (words.size() > 1 && lines > 1) {
        QStringList out;
        for (const QString& w : words) {
            // One word wider than the cell rules wrapping out; the emptied list sends the whole
            // title to the ellipsis below.
            if (fm.horizontalAdvance(w) > width) {
                out.clear();
                break;
            }
            // Lines are filled greedily. In a width of 50, with "net" 20, "sum" 25, "total" 30 and
            // a space of 4, "net sum" takes 49 and shares a line, and "total" starts the second.
            if (!out.isEmpty() && fm.horizontalAdvance(out.last() + QLatin1Char(' ') + w) <= width)
                out.last() += QLatin1Char(' ') + w;
            else
                out.append(w);
        }
        if (!out.isEmpty() && out.size() <= lines) {
            if (wrapped)
                *wrapped = true;
            return out.join(QLatin1Char('\n'));
        }
    }
    return fm.elidedText(text, Qt::ElideRight, width);
}

bool DataGridHeader::viewportEvent(QEvent* e) {
    if (e->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(e);
    const QPoint pos = static_cast<QHelpEvent*>(e)->pos();
    // A position over the reserve belongs to no title, so it is treated like one outside the
    // sections.
    const int logical = pos.y() < titleHeight() ? logicalIndexAt(pos) : -1;
    const QStringList parts = logical >= 0 ? captionLevels(logical) : QStringList();
    const int lineH = lineHeight();
    // The last level stretches down, so deeper positions count as part of it: y = 50 with 20 px
    // lines gives 2, which "a|b" limits to 1. Without a section there are no parts and the level
    // becomes -1.
    const int level = qMin(pos.y() / qMax(1, lineH), int(parts.size()) - 1);
    if (level < 0 || isVertical(logical)) {
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    // A band spans its neighbours; its own cell is as wide as the sections that share it.
    int width = sectionSize(logical);
    if (level < parts.size() - 1) {
        width = 0;
        for (int v = 0; v < count(); ++v) {
            const int l = logicalIndex(v);
            if (!isSectionHidden(l) && captionLevels(l).mid(0, level + 1) == parts.mid(0, level + 1))
                width += sectionSize(l);
        }
    }
    // The same cell heights as in paintEvent(), so that wrapping is judged as it was for the
    // painted title.
    const int height = level == parts.size() - 1 ? titleHeight() - level * lineH : lineH;
    const QString& text = parts[level];
    bool wrapped = false;
    // A title returned unchanged or wrapped can be read in full, and a tip would only repeat it.
    if (fittedTitle(fontMetrics(), text, width - 2 * TitleMargin, height, &wrapped) == text || wrapped) {
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text, this);
    return true;
}

void DataGridHeader::mousePressEvent(QMouseEvent* e) {
    m_pressMods = e->modifiers();
    m_pressPos = e->position().toPoint();
    // A press on the reserve is stored as -1, so its release cannot count as a title click.
    m_pressSection = e->position().y() < titleHeight() ? logicalIndexAt(m_pressPos) : -1;
    QHeaderView::mousePressEvent(e);
}

void DataGridHeader::mouseReleaseEvent(QMouseEvent* e) {
    const int pressed = m_pressSection;
    // Cleared right away, so a later release without a press of its own reports nothing.
    m_pressSection = -1;
    // The distance is the sum of both axes: 3 px across and 2 px down make 5 and already count as
    // a drag.
    const bool dragged = (e->position().toPoint() - m_pressPos).manhattanLength() > 4;
    QHeaderView::mouseReleaseEvent(e);
    // A resize or move gesture is not a click.
    if (pressed >= 0 && !dragged && logicalIndexAt(e->position().toPoint()) == pressed &&
        cursor().shape() != Qt::SplitHCursor)
        Q_EMIT titleClicked(pressed, m_pressMods);
}

} // namespace ravel

#include "moc_DataGridHeader.cpp"
