#pragma once

#include "autoposting/model/ApnListModel.h"
#include "catalogs/base/TCatalogFrame.h"

class QToolButton;

/// The accrual groups of a business with the lines of the current group, and the accrual runs.
class TfAPNList : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TfAPNList(QWidget* parent);

    struct LineActions {
        QAction* aAddItem = nullptr;
        QAction* aEditItem = nullptr;
        QAction* aCopyItem = nullptr;
        QAction* aDelItem = nullptr;
        QAction* aDoIt = nullptr;
        QAction* aDoAll = nullptr;
    };
    const LineActions& lineActions() const { return m_lines; }
    ravel::ClientDataSet& lines() const { return *cdsAPMItem; }

    /// Keeps the business (-1: none) and reopens its groups.
    void SetBusiness(qint64 business);
    /// The second run button's caption, as the hosting window names it.
    void setDoAllCaption(const QString& caption);

    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;
    void AddItemExecute();
    void EditItemExecute(bool copy);
    void DelItemExecute();
    void DoItExecute(bool all);

protected:
    QString filterField() const override { return QStringLiteral("NAme"); }
    void reopen() override;
    void updateActions() override;
    void currentRowChanged() override;

private:
    void lineChanged();
    void reopenLines(const ravel::Value& locateId);

    ApnListModel m_model;
    LineActions m_lines;
    ravel::ClientDataSet* cdsAPMItem = nullptr;
    ravel::DataGrid* gridLines = nullptr;
    qint64 m_business = -1;
};
