#pragma once

#include "platform/data/Value.h"

#include <QHash>
#include <QString>
#include <functional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;
namespace ravel {
class ClientDataSet;
class NumberSpinBox;
class OptionalDateEdit;
} // namespace ravel

/// The plain editors of a document's header fields, texts, dates and sums, each named "ed" + its field:
/// shown from the header and read back from it by field name. A text editor over a whole-number field (a
/// bank code with its nine digits, a taxpayer number) stores the number it reads.
class DocFieldEditors {
public:
    explicit DocFieldEditors(QWidget* owner) : m_owner(owner) {}

    /// Each editor is added to form under label when form is given.
    QLineEdit* addText(QFormLayout* form, const QString& label, const QString& field, int size);
    ravel::OptionalDateEdit* addDate(QFormLayout* form, const QString& label, const QString& field);
    ravel::NumberSpinBox* addMoney(QFormLayout* form, const QString& label, const QString& field);
    /// The choice of "id_DocCur" among the document currencies of list ("cbDocCur"); storing it also
    /// stores the chosen currency's names, which printing reads.
    QComboBox* addCurrency(QFormLayout* form, const QString& label, ravel::ClientDataSet& list);

    void show(const ravel::ClientDataSet& header);
    /// Hands each editor's value to store (field, value): an empty text is Null, a date keeps the stored
    /// time of its day, a sum of 0 leaves an empty field empty; the currency last.
    void store(const ravel::ClientDataSet& header,
               const std::function<void(const QString&, const ravel::Value&)>& store) const;
    QWidget* editorOf(const QString& field) const;

private:
    QWidget* m_owner;
    QHash<QString, QLineEdit*> m_texts;
    QHash<QString, ravel::OptionalDateEdit*> m_dates;
    QHash<QString, ravel::NumberSpinBox*> m_sums;
    QComboBox* m_currency = nullptr;
    ravel::ClientDataSet* m_currencies = nullptr;
};
