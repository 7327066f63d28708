#pragma once

#include <QCache>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

namespace ravel {

/// The application's style: the platform's default style with the frames of fields (line edits, combo
/// boxes), of push buttons, group boxes, framed panels (lists, grids, text areas) and of the tabs along a
/// tab bar's top drawn as plain one-pixel rectangles without antialiasing, and their panels as solid fills.
/// The default style strokes rounded, antialiased outlines and gradients, the dearest part of painting a form
/// full of fields; a flat business look costs a few fills. A combo box looks like a field (base colour, so
/// that a required-field colour shows) with its button.
class FlatStyle : public QProxyStyle {
    Q_OBJECT
public:
    FlatStyle();

    /// Makes the style the running QApplication's, over the style it had; later calls keep the installed
    /// one. Does nothing without a QApplication.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    /// Over the default style, a one-line plain text (labels, buttons, titles, tabs) is shaped once and
    /// kept: the same pixels as the base style's, without laying the text out again on every paint.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    /// The one line of a text as drawn in this font on this device, laid out once; null when the text is
    /// not a plain single line.
    const QTextLayout* laidOut(const QString& text, const QFont& font, int dpi) const;
    /// A grid cell's text laid out in its width and alignment; null unless it fits on one line.
    const QTextLayout* laidOutCell(const QString& text, const QFont& font, int dpi, int width,
                                   Qt::Alignment align) const;
    /// Draws a cell whose text is kept; false leaves the whole cell to the base style.
    bool drawItemViewItem(const QStyleOptionViewItem& item, QPainter* painter, const QWidget* widget) const;

    /// The font's key, kept for the font the texts came in last: a key is a long text made anew each time.
    const QString& fontKey(const QFont& font) const;

    bool m_keepsTexts = false;
    mutable QFont m_keyedFont;
    mutable QString m_keyed;
    mutable QCache<QString, QTextLayout> m_texts{2000};
};

} // namespace ravel
