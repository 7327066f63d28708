#pragma once

#include "catalogs/base/TCatalogForm.h"

class BusinessWindowState;
class TMeasuresFrame;
class TfBsnSelector;

/// "Единицы измерения": the measures of the business chosen above the list, which the window remembers.
class TMeasuresForm : public TCatalogForm {
    Q_OBJECT
public:
    explicit TMeasuresForm(QWidget* parent = nullptr);

    /// The fourth flag concerns a list the window never shows.
    void Init(const ravel::Value& business, bool readOnly, bool toolBar, bool hideSecondList);

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    TMeasuresFrame* fMeasures = nullptr;

    BusinessWindowState* m_state = nullptr;
};

inline const QString CapMeasures = QStringLiteral("Единицы измерения");
