#pragma once

#include "operations/finance/model/MoneyControls.h"
#include "operations/finance/model/MoneyOperModel.h"

#include <QSet>

/// A money operation edited through MoneyControls (finance, offset, finance opening balance): what its frame
/// asks of it, and the steps of loading and of taking the controls that the three share.
class MoneyFormModel : public MoneyOperModel {
public:
    using MoneyOperModel::MoneyOperModel;

    virtual void LoadOper(const TOperParamz& params) = 0;
    /// The controls into the header.
    virtual void StoreControls(const MoneyControls& c) = 0;
    /// The checks before a save, in their order; the first failure with its caption and control.
    virtual ModelCheck CheckData(const MoneyControls& c) = 0;
    /// The changed fields of an existing operation for the confirmation; empty for a new one.
    virtual QStringList changeList(const MoneyControls& c) = 0;
    /// The controls to colour as required ones (MoneyControl names); none before highlight().
    virtual QSet<QString> requiredMissing(const MoneyControls& c) const = 0;

    /// The type and currency as the loaded header has them (the type is none for a new operation).
    MoneyControls loadedControls() const;

protected:
    /// The first steps of every opening: the parameters kept, the header opened from side mirr, saved
    /// operations coloured at once.
    void beginLoad(const TOperParamz& params, bool mirr);
    /// A value into the header being edited, only where it differs.
    void putIfDiffers(const char* field, const ravel::Value& v);
    /// The operation's currency and its short name.
    void putCurrency(const MoneyControls& c);
    /// The direction, once one is chosen.
    void putType(const MoneyControls& c);
    void putDistributionNames();
    /// The last checks of CheckData in their order: the counterparty of a representative (withCounterparty),
    /// the sum, the currency.
    ModelCheck checkCounterpartySumCurrency(const MoneyControls& c, bool withCounterparty) const;
    /// The change lines of head followed by the distributions, the nature, the documents and the comment.
    QStringList changeLinesWithDocuments(QList<ChangeSpec> head);
    /// The type, a sum other than zero and the currency.
    void addMissingTypeSumCurrency(QSet<QString>& out, const MoneyControls& c) const;
    /// A distribution the business lists but the header lacks.
    void addMissingDistributions(QSet<QString>& out) const;

    bool m_loadedNew = true;
};
