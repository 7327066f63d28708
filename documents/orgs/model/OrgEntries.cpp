/*
 * Reads and writes the rows of an organisation's lists and keeps at most one default among them.
 * PutBankEntry() turns the dialog's texts into column values and hands them to PutOrgEntry(),
 * which does the writing for a list with any flag field. Reading goes the other way through
 * CurrentOrgValue(), which accepts a closed or empty list. Changes stay in the dataset; sending
 * them is up to the caller.
 */
#include "documents/orgs/model/OrgEntries.h"

#include "core/model/BankCode.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"

using namespace ravel;

void PutOrgEntry(ClientDataSet& ds, bool append, const QVector<QPair<QString, Value>>& values,
                 const QString& flagField, bool isDefault) {
    ds.checkBrowseMode();
    if (isDefault) {
        const Bookmark here = ds.bookmark();
        {
            const ControlsDisabler hold(ds);
            for (ds.first(); !ds.eof(); ds.next()) {
                // The row being changed gets its mark below with its other values. With A the
                // default and B current, ticking B clears A here, passes over B and marks B
                // afterwards.
                if (!append && ds.bookmark() == here)
                    continue;
                if (ds.fieldByName(flagField)->asBoolean()) {
                    ds.edit();
                    ds.fieldByName(flagField)->setValue(Value(false));
                    ds.post();
                }
            }
        }
        // The scan has moved the cursor to the end; without the return, edit() would change
        // another row. An append needs no return.
        if (!append && ds.bookmarkValid(here))
            ds.gotoBookmark(here);
    }
    if (append)
        ds.append();
    else
        ds.edit();
    for (const auto& [field, value] : values)
        ds.fieldByName(field)->setValue(value);
    // Written when false too, so unticking the default leaves the list with none.
    ds.fieldByName(flagField)->setValue(Value(isDefault));
    ds.post();
}

Value CurrentOrgValue(const ClientDataSet& ds, const QString& field) {
    if (!ds.active() || ds.isEmpty())
        return Value();
    const int f = ds.fieldIndex(field);
    return f >= 0 ? ds.activeValue(f) : Value();
}

BankEntry NewBankEntry(const ClientDataSet& banks) {
    BankEntry e;
    // The first bank is offered as the default; a closed list counts as empty.
    e.isDefault = !banks.active() || banks.isEmpty();
    return e;
}

BankEntry CurrentBankEntry(const ClientDataSet& banks) {
    const auto text = [&banks](const QString& field) {
        const Value v = CurrentOrgValue(banks, field);
        return v.isNull() ? QString() : v.toString();
    };
    BankEntry e;
    e.Bank = text(docorgtext::Bank);
    const Value bik = CurrentOrgValue(banks, docorgtext::BIK);
    // The column holds a number, so its text comes from BankCodeText() and not from the plain
    // conversion used for the other fields.
    e.BIK = BankCodeText(bik);
    e.Acc = text(docorgtext::Acc);
    e.CorAcc = text(docorgtext::CorAcc);
    e.isDefault = CurrentOrgValue(banks, docorgtext::DefBank).toBool();
    return e;
}

void PutBankEntry(ClientDataSet& banks, bool append, const BankEntry& entry) {
    // The reverse of the reading in CurrentBankEntry(): Null is shown as an empty text, and an
    // empty text goes back as Null.
    const auto textOrNull = [](const QString& s) { return s.isEmpty() ? Value() : Value(s); };
    // A BIK that is no whole number is refused before the row changes.
    qint64 bik = 0;
    const NumberParser::Status read = NumberParser().readInteger(entry.BIK, &bik);
    if (read != NumberParser::Status::Number && read != NumberParser::Status::Empty)
        throw Error(NumberParser::message(read, entry.BIK));
    // An empty BIK is stored as Null, not as the 0 that bik starts with.
    const Value bikValue = read == NumberParser::Status::Empty ? Value() : Value(bik);
    PutOrgEntry(banks, append,
                {{docorgtext::Bank, textOrNull(entry.Bank)},
                 {docorgtext::BIK, bikValue},
                 {docorgtext::Acc, textOrNull(entry.Acc)},
                 {docorgtext::CorAcc, textOrNull(entry.CorAcc)}},
                docorgtext::DefBank, entry.isDefault);
}
