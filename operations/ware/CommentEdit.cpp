/*
 * Sizes a comment field from its font: the height is Lines text lines plus the document margin,
 * frame and viewport margins at top and bottom, the minimum height equals the preferred one, and
 * the widths stay Qt's own.
 */
#include "operations/ware/CommentEdit.h"

#include <QTextDocument>

CommentEdit::CommentEdit(QWidget* parent) : QPlainTextEdit(parent) {}

QSize CommentEdit::sizeHint() const {
    const int margins = static_cast<int>(2 * document()->documentMargin());
    const QMargins viewport = viewportMargins();
    const int height =
        Lines * fontMetrics().lineSpacing() + margins + 2 * frameWidth() + viewport.top() + viewport.bottom();
    return {QPlainTextEdit::sizeHint().width(), height};
}

QSize CommentEdit::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), sizeHint().height()};
}
