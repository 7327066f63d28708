#pragma once

#include "catalogs/TCatalogFrame.h"

/// The list of measures of a business (the base measures in the catalog window).
class TMeasuresFrame : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TMeasuresFrame(QWidget* parent);

    /// -333 stands for no business.
    ravel::Value business = NoBusiness;
    /// -1: the base measures; -13: no base measure at all (adding disabled).
    int baseMeasure = -1;
    QString baseName;

    /// Reopens the list for the business (Null becomes -333).
    void Load(const ravel::Value& bsn);

    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;

    static constexpr int NoBusiness = -333;

protected:
    void currentRowChanged() override;
    void reopen() override;
};

inline const QString TxtAskDeleteRecord = QStringLiteral("Вы действительно хотите удалить запись?");
