#pragma once

#include "autoposting/model/CnstItemModel.h"
#include "catalogs/base/TCatalogFrame.h"

/// The generation constants of one business: add, edit, delete, export, copy of a cell.
class TfCnstItem : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TfCnstItem(QWidget* parent);

    struct CnstActions {
        QAction* aExcelExp = nullptr;
        QAction* aSelAll = nullptr;
        QAction* aCopyValue = nullptr;
    };
    const CnstActions& cnstActions() const { return m_cnst; }

    /// Keeps the business (-1: none; adding needs one above 0) and reopens the list for it.
    void Load(qint64 business);
    qint64 business() const { return m_business; }
    /// Moves the list to the constant; false (list unmoved) when it is not listed.
    bool locate(qint64 id);

    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;
    void ExportExecute();
    void CopyValueExecute();

protected:
    void reopen() override;
    void updateActions() override;
    void currentRowChanged() override;

private:
    void edit(const ravel::Value& id, QString name, double value);

    CnstItemModel m_model;
    CnstActions m_cnst;
    qint64 m_business = -1;
};
