#pragma once

#include "core/model/TSelectedObj.h"

#include <QWidget>

class TfEForm;

/// "Объекты системы" as the catalogs child window of the main window: the explorer over the accounts,
/// warehouses, manufactures, counterparties and wares of all businesses.
class TEForm : public QWidget {
    Q_OBJECT
public:
    explicit TEForm(QWidget* parent = nullptr);
    ~TEForm() override;

    void Init(const TSelectedObj& preselection, const ravel::Value& bsn);
    /// The open window, nullptr when none.
    static TEForm* instance();

private:
    TfEForm* fEForm1 = nullptr;
    ravel::Value m_bsn;
};

/// The kinds the system objects window always offers.
constexpr quint16 EFormKinds = objkind::bit(objkind::Account) | objkind::bit(objkind::Warehouse) |
                               objkind::bit(objkind::Manufacture) | objkind::bit(objkind::Counterparty) |
                               objkind::bit(objkind::Ware);
