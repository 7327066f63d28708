#pragma once

#include "platform/data/Value.h"

#include <QColor>
#include <QDialog>
#include <functional>

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

/// A detail dialog of one catalog record: the record id (-1 for a new record, replaced by the saved id),
/// the business of the record where it has one, the check of the required fields and the save on OK.
class TDetailForm : public QDialog {
    Q_OBJECT
public:
    explicit TDetailForm(QWidget* parent = nullptr);
    ~TDetailForm() override;

    ravel::Value id = -1;
    /// -1 when none.
    ravel::Value business = -1;
    /// The lines of the missing required fields, each after CR LF; emptied by every check.
    QString FMissing;

    /// The shared highlight of an empty required field, TColor $009FFFFF.
    static QColor RequiredColor() { return QColor(0xFF, 0xFF, 0x9F); }
    /// The colour this form paints empty required fields in.
    QColor requiredColor = RequiredColor();

    /// The caption of a field's row, empty for a control without one.
    QString fieldLabel(const QWidget* field) const;
    /// A read-only form only shows the record.
    void setReadOnlyMode(bool readOnly);
    /// Loads the record (id other than -1) or the defaults of a new one.
    virtual void LoadData() {}

    /// OK: the required-field check, then the save; the dialog closes only when both pass.
    void OkClick();
    /// The check of the required fields in their order; false (and the message shown) when one is empty.
    bool CheckRequired();

    /// Whether a control counts as empty: a trimmed text of a line edit or memo.
    static bool isEmptyControl(const QWidget* control);
    /// Paints a control's background (the window colour when color is invalid).
    static void paintControl(QWidget* control, const QColor& color);

protected:
    QFormLayout* fields = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    /// The business field with its "..." button; created by addBusinessField.
    QLineEdit* BusinessEdit = nullptr;
    QToolButton* BusinessButton = nullptr;

    /// Required controls in the order of the check, with the names the message shows.
    void addRequired(QWidget* control, const QString& name);
    /// Saves the record; false keeps the dialog open (the form has shown why).
    virtual bool SaveData() = 0;
    /// "Бизнес": a read-only edit with a "..." button (and Alt+Down) opening the businesses picker.
    void addBusinessField(const QString& label);
    /// Shows the business's name and, for a business of 0 or more, locks the field.
    void showBusiness(const QString& name);
    void lockBusinessIfSet();
    /// The businesses picker chose a business.
    virtual void businessChosen() {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    QVBoxLayout* bodyLayout() const { return m_body; }

private:
    void chooseBusiness();

    struct Required {
        QWidget* control;
        QString name;
    };
    QList<Required> m_required;
    QVBoxLayout* m_body = nullptr;
};

/// The memo's lines, each followed by a line feed, with the last character removed; "" for an empty memo.
QString MemoToText(const QPlainTextEdit* memo);

inline const QString TxtMissingFields = QStringLiteral("Не заполнены следующие поля: ");
/// Shown when the server refuses a save: the dialog stays open with what the user typed.
inline const QString TxtSaveRefused = QStringLiteral("Ошибка при сохранении");
