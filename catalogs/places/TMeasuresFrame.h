#pragma once

#include "catalogs/base/TCatalogFrame.h"
#include "catalogs/places/model/MeasureModel.h"
#include "common/Names.h"

/// The list of measures of a business (the base measures in the catalog window).
class TMeasuresFrame : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TMeasuresFrame(QWidget* parent);

    /// The measures of no business by default.
    ravel::Value business = ravel::names::id::MeasuresOfNoBusiness;
    /// The base measures, the measures derived from one, or none at all (adding disabled).
    int baseMeasure = ravel::names::id::BaseMeasures;
    QString baseName;

    /// Reopens the list for the business (Null: of no business).
    void Load(const ravel::Value& bsn);

    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;

protected:
    void currentRowChanged() override;
    void reopen() override;

private:
    MeasureModel m_model;
};

inline const QString TxtAskDeleteRecord = QStringLiteral("Вы действительно хотите удалить запись?");
