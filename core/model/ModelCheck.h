#pragma once

#include <QString>

/// The answer of a model's check: passed, or the message the window shows (caption and text, byte-exact)
/// and the field whose control takes the focus. The model decides; the window only shows and focuses.
struct ModelCheck {
    QString caption;
    QString text;
    QString field;

    bool passed() const { return text.isEmpty(); }
    static ModelCheck ok() { return {}; }
    static ModelCheck fail(const QString& caption, const QString& text, const QString& field = {}) {
        return {caption, text, field};
    }
};
