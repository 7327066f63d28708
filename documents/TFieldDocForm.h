#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "core/model/DocOrgChoice.h"
#include "documents/DocFieldEditors.h"
#include "documents/TDocForm.h"

#include <functional>

class QFormLayout;
class QGridLayout;
class QLineEdit;

/// A document window whose header is edited in plain editors, each named "ed" + its field (DocFieldEditors):
/// texts and whole-number codes, dates, sums and the document currency. Only what the user changed goes
/// into the header.
class TFieldDocForm : public TDocForm {
    Q_OBJECT
protected:
    TFieldDocForm(QWidget* notify, DocModel& model);
    ~TFieldDocForm() override;

    /// A text editor of the field, in form under label when form is given.
    QLineEdit* addText(QFormLayout* form, const QString& label, const QString& field, int size);
    ravel::OptionalDateEdit* addDate(QFormLayout* form, const QString& label, const QString& field);
    ravel::NumberSpinBox* addMoney(QFormLayout* form, const QString& label, const QString& field);
    /// "cbDocCur" over the document currencies of list.
    QComboBox* addCurrency(QFormLayout* form, const QString& label, ravel::ClientDataSet& list);
    /// The field's text editor with a "..." button named name beside it, running choose.
    QWidget* addChooser(const QString& field, const char* name, const std::function<void()>& choose);
    /// The organisation selector over the header's business, current preselected; true on a choice.
    bool chooseOrg(const ravel::Value& current, DocOrgChoice& choice);
    /// The bank selector of the organisation; false without one or without a choice.
    bool chooseBank(const ravel::Value& org, DocOrgBankChoice& bank);

    static QFormLayout* groupForm(QGridLayout* grid, const QString& title, int row, int col);
    static ravel::DataGridColumn column(const char* field, const QString& title, int width,
                                        const QString& format = {}, bool readOnly = false, bool sum = false);
    static ravel::DataGridColumn numberColumn();
    /// Sums and prices in line grids and their footers, grouped by thousands as the printed forms are.
    static QString moneyFormat() { return QStringLiteral("#,##0.00"); }
    /// A line's quantity and price: as money, with the third and fourth decimals they hold, so that the
    /// quantity times the price as shown is the line's sum as shown ("80,508", as the printed forms show it).
    static QString unitFormat() { return QStringLiteral("#,##0.00##"); }

    void showFields() override;
    void storeFields() override;
    QWidget* editorOf(const QString& field) override;

private:
    DocFieldEditors m_editors;
};
