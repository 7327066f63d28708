#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace ravel {

/// Keeps what is typed, pasted or dropped into a line edit to what its rule lets in. The rule counts the
/// flaws of a text; an edit that adds one is refused in place: the field keeps what it held and a
/// `FieldNote` under it names the field. An edit that adds none passes, so removing a flaw is always
/// allowed, and so is typing on in a text the program put there as it is. A rule may also judge the whole
/// text when the field is left (a number half typed, "1 23"): the note then names the field and the text,
/// which stays as typed. `DigitsOnly` and `NumberField` are its rules.
class TypingGuard : public QObject {
    Q_OBJECT
public:
    using Flaws = int (*)(const QString& text);
    /// The note's text, naming the field.
    using Refusal = QString (*)(const QString& fieldName);
    /// What is wrong with the whole text, naming the field; empty when nothing is.
    using Problem = QString (*)(const QString& text, const QString& fieldName);

    /// The guard lives as long as the edit; fieldName is the field's caption without its colon, empty for
    /// the label the window gives the field (`FieldNote::captionOf`, asked when a key is refused).
    TypingGuard(QLineEdit* edit, Flaws flaws, const QString& fieldName, Refusal refusal,
                Problem problem = nullptr);

    /// The guard of an edit, or nullptr.
    static TypingGuard* of(const QLineEdit* edit);
    QString fieldName() const;
    Flaws rule() const { return m_flaws; }
    /// What is wrong with the edit's text as a whole, naming the field; empty when nothing is.
    QString problem() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& text);

    QLineEdit* m_edit;
    Flaws m_flaws;
    QString m_fieldName;
    Refusal m_refusal;
    Problem m_problem;
    QString m_kept;
};

} // namespace ravel
