/*
 * Paints form controls as flat fills and keeps shaped texts between paints. The draw overrides
 * handle the elements they know and pass the rest to QProxyStyle, which forwards to the base style
 * chosen in install(). Item texts and grid cells share one cache of layouts, m_texts, filled by
 * laidOut and laidOutCell. Both text paths fall back to the base style for a text they cannot
 * keep, and m_keepsTexts switches them off unless that base is Fusion.
 */
#include "platform/ui/FlatStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPaintDevice>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QtMath>

namespace ravel {

namespace {

// Fusion's outline of a field: the window colour, darker.
QColor outline(const QPalette& palette) {
    // A factor of 140 divides the brightness by 1.4: a window grey of 240 gives an outline of
    // about 171.
    return palette.color(QPalette::Window).darker(140);
}

// Both state bits are needed for the highlight, so a disabled field keeps the grey outline even if
// it holds the focus.
QColor frameColor(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_Enabled)
               ? option->palette.color(QPalette::Highlight)
               : outline(option->palette);
}

// Four fills: whatever the painter's pen, brush and antialiasing, no path is built or stroked.
void frameRect(QPainter* painter, const QRect& r, const QColor& color) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    // The top and bottom rows already cover the corners, so the sides leave them out: in a
    // rectangle 20 px high they are 18 px long. At a height of 1 or 2 no side is left to draw.
    if (r.height() > 2) {
        painter->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), color);
        painter->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), color);
    }
}

// The gap between a group box's title and its frame, as the default style leaves it.
constexpr int GroupBoxTopMargin = 3;

} // namespace

FlatStyle::FlatStyle() = default;

void FlatStyle::install() {
    // The first cast is null both without an application object and with one that has no widgets.
    // The second keeps a repeated call from stacking this style on itself.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        qobject_cast<FlatStyle*>(QApplication::style()))
        return;
    // Over the style the application would have used (the default, or one asked for on the command line).
    auto* style = new FlatStyle;
    // The base is a new instance made by name, because the proxy takes ownership of its base while
    // the current style object belongs to the application. It must be set before the next
    // statement, which reads the base's name.
    style->setBaseStyle(QStyleFactory::create(QApplication::style()->name()));
    // The text drawing it repeats is the default style's; another base keeps its own.
    style->m_keepsTexts = style->baseStyle()->name().compare(u"fusion", Qt::CaseInsensitive) == 0;
    QApplication::setStyle(style);
}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    // In this switch a return means the element is fully drawn. A break hands it to the base
    // style, which also happens when the option is not of the type the case needs.
    switch (element) {
    case PE_PanelLineEdit:
        if (const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            // A line width of 0 means an edit without a frame, so the base colour fills the whole
            // rectangle. With a frame the fill stops 1 px short on each side and leaves that ring
            // to PE_FrameLineEdit.
            if (panel->lineWidth > 0) {
                painter->fillRect(panel->rect.adjusted(1, 1, -1, -1), panel->palette.brush(QPalette::Base));
                proxy()->drawPrimitive(PE_FrameLineEdit, panel, painter, widget);
            } else {
                painter->fillRect(panel->rect, panel->palette.brush(QPalette::Base));
            }
            return;
        }
        break;
    case PE_FrameLineEdit:
        frameRect(painter, option->rect, frameColor(option));
        return;
    case PE_FrameGroupBox:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            const auto* box = qobject_cast<const QGroupBox*>(widget);
            // The frame starts below the title. With a font 16 px high and an indicator of 13 px,
            // top is 16 + 3 = 19; a box with neither title nor check box gives up just the 3 px.
            // Without a QGroupBox to ask, the room for a title is kept.
            const int top = box && !box->isCheckable() && box->title().isEmpty()
                                ? GroupBoxTopMargin
                                : qMax(proxy()->pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                                       option->fontMetrics.height()) +
                                      GroupBoxTopMargin;
            const QRect r = frame->rect.adjusted(0, top, 0, 0);
            // A flat group box gets the top line alone, with no sides or bottom.
            if (frame->features & QStyleOptionFrame::Flat)
                painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), outline(option->palette));
            else
                frameRect(painter, r, outline(option->palette));
            return;
        }
        break;
    case PE_Frame:
        // The combo box's drop-down list keeps the base style's frame.
        if (!(widget && widget->inherits("QComboBoxPrivateContainer"))) {
            frameRect(painter, option->rect, outline(option->palette).lighter(108));
            return;
        }
        break;
    case PE_PanelButtonCommand: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // State_On counts as pressed, so a checked toggle button stays dark after the mouse is
        // released.
        const bool down = option->state & (State_Sunken | State_On);
        // A flat button at rest has no panel at all, and whatever lies behind it shows through. It
        // gets a face and a frame while pressed or checked.
        if (button && (button->features & QStyleOptionButton::Flat) && !down)
            return;
        const QColor face = option->palette.color(QPalette::Button);
        painter->fillRect(option->rect.adjusted(1, 1, -1, -1), down ? face.darker(112) : face);
        // An enabled default button has the highlight frame even without the focus; the others go
        // through frameColor.
        const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton) &&
                               (option->state & State_Enabled);
        frameRect(painter, option->rect,
                  isDefault ? option->palette.color(QPalette::Highlight) : frameColor(option));
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FlatStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    // A false answer from drawItemViewItem falls through to the base style at the end of the
    // method.
    if (element == CE_ItemViewItem)
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
            if (drawItemViewItem(*item, painter, widget))
                return;
    if (element == CE_TabBarTabShape)
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
            tab && tab->shape == QTabBar::RoundedNorth) {
            // The current tab stands 2 px above the others and opens into its page.
            const bool current = tab->state & State_Selected;
            const QRect r = current ? tab->rect : tab->rect.adjusted(0, 2, 0, 0);
            const QColor window = tab->palette.color(QPalette::Window);
            const QColor line = outline(tab->palette);
            // The fill of the current tab runs down to its last row, so no line parts it from the
            // page. The other tabs stop one row short, and that row takes the line drawn further
            // down.
            painter->fillRect(r.adjusted(0, 1, 0, current ? 0 : -1), current ? window : window.darker(106));
            painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), line);
            painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
            // A tab in the middle of the bar draws no left edge, since the right edge of the tab
            // before it already parts the two. The current tab needs its own because it rises
            // above its neighbours.
            if (current || tab->position == QStyleOptionTab::Beginning ||
                tab->position == QStyleOptionTab::OnlyOneTab)
                painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), line);
            if (!current)
                painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
            return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void FlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
    if (control == CC_ComboBox)
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            // Only the field, its button and the frame are painted here; Qt draws the current text
            // as a separate control element.
            const QRect inner = combo->rect.adjusted(1, 1, -1, -1);
            painter->fillRect(inner, combo->palette.brush(QPalette::Base));
            if (combo->subControls & SC_ComboBoxArrow) {
                // The intersection with inner keeps the button off the 1 px ring that the frame
                // fills last.
                const QRect arrow =
                    proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget) & inner;
                if (!arrow.isEmpty()) {
                    const QColor face = combo->palette.color(QPalette::Button);
                    const bool down = combo->state & State_On;
                    painter->fillRect(QRect(arrow.left(), inner.top(), 1, inner.height()),
                                      outline(combo->palette));
                    painter->fillRect(arrow.adjusted(1, 0, 0, 0), down ? face.darker(112) : face);
                    // Copying the combo option into a plain QStyleOption keeps its state and
                    // palette for the arrow; only the rectangle is changed, to the button without
                    // its dividing line.
                    QStyleOption indicator(*combo);
                    indicator.rect = arrow.adjusted(1, 0, 0, 0);
                    proxy()->drawPrimitive(PE_IndicatorArrowDown, &indicator, painter, widget);
                }
            }
            frameRect(painter, combo->rect, frameColor(combo));
            return;
        }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

namespace {

// Texts that the painter would break, shorten or set right to left are left to it.
bool plainLeftToRight(const QString& text) {
    // The direction comes from the first strongly directed character, so a Latin text with a
    // Hebrew word further on still passes.
    if (text.isRightToLeft())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c.unicode() == 0x9c)
            return false;
    return true;
}

// Returns a finished layout that the caller owns. Lines are stacked from y = 0, and the alignment
// works within the given width.
QTextLayout* newLayout(const QString& text, const QFont& font, Qt::Alignment align,
                       QTextOption::WrapMode wrap, qreal width) {
    auto* layout = new QTextLayout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(align);
    layout->setTextOption(option);
    // Without this QTextLayout drops most of its shaping data at endLayout() and would have to
    // shape the text again when drawn, which is the cost the cache is there to save.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    return layout;
}

} // namespace

const QString& FlatStyle::fontKey(const QFont& font) const {
    // The check for an empty key covers the first call, when the default-constructed m_keyedFont
    // may equal the font asked for. The returned reference changes with the next different font,
    // so callers copy it.
    if (m_keyed.isEmpty() || !(font == m_keyedFont)) {
        m_keyedFont = font;
        m_keyed = font.key();
    }
    return m_keyed;
}

const QTextLayout* FlatStyle::laidOut(const QString& text, const QFont& font, int dpi) const {
    // The font's key, then the resolution as one code unit (fixed length: no separator needed).
    QString key = fontKey(font);
    // This marker differs from the one in laidOutCell, so an item text and a cell with the same
    // font and words never share an entry.
    key += QChar(0x1f);
    key += QChar(char16_t(dpi));
    key += text;
    // A text that took more than one line is kept too, so the answer null comes from the cache on
    // later paints without a new layout.
    if (const QTextLayout* kept = m_texts.object(key))
        return kept->lineCount() == 1 ? kept : nullptr;
    // Texts with "&" are underlined by the painter and left to it.
    if (text.contains(u'&') || !plainLeftToRight(text))
        return nullptr;
    QTextLayout* layout = newLayout(text, font, Qt::AlignLeft, QTextOption::WordWrap, 0x01000000);
    const bool one = layout->lineCount() == 1;
    // The cache owns the layout from here on. Each entry costs 1 and the least recently used go
    // once there are more than 2000, so a returned pointer must be used before the next insertion.
    m_texts.insert(key, layout);
    return one ? layout : nullptr;
}

void FlatStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                             bool enabled, const QString& text, QPalette::ColorRole textRole) const {
    // Mnemonic flags change nothing in a text without "&" (such texts are left to the painter).
    constexpr int Plain = (Qt::AlignHorizontal_Mask & ~Qt::AlignJustify) | Qt::AlignVertical_Mask |
                          Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic |
                          Qt::TextHideMnemonic | Qt::TextForceLeftToRight;
    // The layout stays null, and the base style draws, for right-to-left painters and for flags
    // outside Plain, such as word wrap.
    const QTextLayout* layout = nullptr;
    if (m_keepsTexts && !text.isEmpty() && !(flags & ~Plain) &&
        painter->layoutDirection() != Qt::RightToLeft && painter->device())
        layout = laidOut(text, painter->font(), painter->device()->logicalDpiY());
    if (!layout) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // Placed and clipped as QPainter::drawText(rect, flags, text) places and clips one line.
    const QTextLine line = layout->lineAt(0);
    // In a rectangle 20 px high, a centred line with ascent 11 and descent 3 starts at y = (20 -
    // 14) / 2 = 3. Without a vertical flag y stays 0, the top.
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal advance = line.horizontalAdvance();
    qreal y = 0;
    if (flags & Qt::AlignBottom)
        y = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        y = (rect.height() - height) / 2;
    qreal x = 0;
    // Two offsets are kept: x, from the natural width, serves the clip test, and drawX, from the
    // advance, places the line.
    qreal drawX = 0;
    if (flags & Qt::AlignRight) {
        x = rect.width() - width;
        drawX = rect.width() - advance;
    } else if (flags & Qt::AlignHCenter) {
        x = (rect.width() - width) / 2;
        drawX = (rect.width() - advance) / 2;
    }
    const QPen pen = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), pen.widthF()));
    // Clipping is set up only for a text that spills over: one 120 px wide, centred in 100 px,
    // gets x = -10 and is clipped on both sides.
    const bool clip = !(flags & Qt::TextDontClip) &&
                      !QRectF(rect).contains(QRectF(rect.x() + x, rect.y() + y, width, height));
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(painter, QPointF(rect.x() + drawX, rect.y() + y));
    if (clip)
        painter->restore();
    // The pen is put back by hand because save() and restore() run only when the text is clipped.
    painter->setPen(pen);
}

bool FlatStyle::drawItemViewItem(const QStyleOptionViewItem& item, QPainter* painter,
                                 const QWidget* widget) const {
    // A cell of one text, drawn whole on one line, or of none: its background, then its kept text, as the
    // base style draws them. Cells with a check box, an icon, the focus or an editor are the base style's.
    constexpr auto Extras = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration;
    if (!m_keepsTexts || (item.features & Extras) || (item.state & (State_HasFocus | State_Editing)) ||
        item.direction == Qt::RightToLeft || painter->layoutDirection() == Qt::RightToLeft ||
        !painter->device())
        return false;
    // An unselected cell without a brush of its own has no background to draw; the base style would
    // work out its colours all the same.
    const bool background = (item.state & State_Selected) || item.backgroundBrush.style() != Qt::NoBrush;
    // An empty cell counts as drawn even when nothing was painted, which spares the base style the
    // call.
    if (item.text.isEmpty()) {
        if (background) {
            painter->save();
            painter->setClipRect(item.rect);
            proxy()->drawPrimitive(PE_PanelItemViewItem, &item, painter, widget);
            painter->restore();
        }
        return true;
    }
    // The margin is taken off both sides: with a metric of 2 it is 3, and a cell 100 px wide
    // leaves 94 px for its text.
    const int margin = proxy()->pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
    // A table view's cell of text alone gives its text the whole cell; the base style would lay the text
    // out only to find that.
    const bool wholeCell = item.showDecorationSelected &&
                           item.decorationPosition == QStyleOptionViewItem::Left &&
                           item.direction == Qt::LeftToRight;
    const QRect textRect =
        (wholeCell ? item.rect : proxy()->subElementRect(SE_ItemViewItemText, &item, widget))
            .adjusted(margin, 0, -margin, 0);
    // Resolves a missing horizontal alignment to left, so that such cells and those set to left
    // share one kept layout.
    const Qt::Alignment align = QStyle::visualAlignment(item.direction, item.displayAlignment);
    const QTextLayout* layout =
        laidOutCell(item.text, item.font, painter->device()->logicalDpiY(), textRect.width(), align);
    // Nothing has been painted up to this point, so the base style can still draw the whole cell,
    // background included. Any new reason to return false belongs above the painting.
    if (!layout)
        return false;
    // Disabled takes precedence: an inactive window changes the colour group of enabled cells
    // alone.
    QPalette::ColorGroup group = item.state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(item.rect);
    if (background)
        proxy()->drawPrimitive(PE_PanelItemViewItem, &item, painter, widget);
    painter->setPen(
        item.palette.color(group, item.state & State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QTextLine line = layout->lineAt(0);
    // The rectangle is as wide as the text area, so only its height is really placed; the
    // horizontal alignment is already in the layout. In a cell 20 px high, a line of 15.2 px
    // rounds up to 16 and starts 2 px down.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, item.displayAlignment,
                                             QSize(textRect.width(), qCeil(line.height())), textRect);
    layout->draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
    return true;
}

const QTextLayout* FlatStyle::laidOutCell(const QString& text, const QFont& font, int dpi, int width,
                                          Qt::Alignment align) const {
    // The width goes into the key as a single 16-bit code unit, hence the upper limit. A very
    // narrow column can reach zero or less once the margins are off: 4 px less twice 3 is -2.
    if (width <= 0 || width > 0xffff)
        return nullptr;
    QString key = fontKey(font);
    key += QChar(0x1e);
    key += QChar(char16_t(dpi));
    // Width and alignment belong to the key because the layout is aligned within that width.
    // Resizing a column therefore makes new entries, and the old ones age out of the cache.
    key += QChar(char16_t(width));
    key += QChar(char16_t(int(align)));
    key += text;
    const QTextLayout* layout = m_texts.object(key);
    if (!layout) {
        if (!plainLeftToRight(text))
            return nullptr;
        // ManualWrap lets a long line run past the width instead of breaking it, so its natural
        // width shows below whether it fits. A text of 120 px in a width of 94 stays in the cache,
        // yet the answer is null on each paint.
        QTextLayout* made = newLayout(text, font, align, QTextOption::ManualWrap, width);
        m_texts.insert(key, made);
        layout = made;
    }
    // A text wider than its cell is shortened with an ellipsis by the base style.
    return layout->lineCount() == 1 && layout->lineAt(0).naturalTextWidth() <= width ? layout : nullptr;
}

} // namespace ravel

#include "moc_FlatStyle.cpp"
