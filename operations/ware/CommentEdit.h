#pragma once

#include <QPlainTextEdit>

/// An operation's comment in the editors: a plain text asking of its layout the height of a few lines,
/// not the tall default of a text area, so that the lines grid takes the frame's spare height.
class CommentEdit : public QPlainTextEdit {
public:
    explicit CommentEdit(QWidget* parent = nullptr);

    static constexpr int Lines = 2;
    QSize sizeHint() const override;
    /// As tall as asked: a splitter or a layout short of room does not keep the text area's own minimum.
    QSize minimumSizeHint() const override;
};
