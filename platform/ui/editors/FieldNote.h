#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace ravel {

/// A note beside a field that says why what was typed there was refused, without taking the focus, so
/// that typing goes on: a box would take the focus and the keys typed after the refused one. It never takes
/// a click or the focus (a click on it reaches what lies under it) and stands where it covers no other field
/// the user can reach: under the field, else right of it, above it, left of it, beside the window's
/// buttons, or else below the window. It stands for a few seconds, and goes when the field loses the
/// focus, moves, is resized or hidden.
class FieldNote : public QObject {
    Q_OBJECT
public:
    /// Shows text under field (again under it, and for the whole time, when it stands already).
    static void show(QWidget* field, const QString& text);
    /// Takes the note of field away, once what it said no longer holds.
    static void dismiss(QWidget* field);
    /// The note of field, named "fieldNote"; nullptr until one was shown.
    static QLabel* of(const QWidget* field);
    /// The caption a window gives field, without "&" and the colon: its accessible name where the window
    /// gives it one (a field beside no label), the label whose buddy it is, its label in a form, or else
    /// the label laid out just before it; empty when it has none.
    static QString captionOf(const QWidget* field);
    /// Where a note of size stands for field, in global coordinates (see the class).
    static QPoint placeFor(const QWidget* field, const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FieldNote(QWidget* field);
    void hide();

    QWidget* m_field;
    QLabel* m_label;
    QTimer* m_timer;
};

} // namespace ravel
