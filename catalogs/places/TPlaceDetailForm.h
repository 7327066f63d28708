#pragma once

#include "catalogs/base/TDetailForm.h"
#include "catalogs/places/PlaceFlagBoxes.h"
#include "catalogs/places/model/PlaceDetailModel.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

/// The warehouse and manufacture detail forms (twins): name, address, business, group from the list of
/// the business's groups, flags; saved through one server method.
class TPlaceDetailForm : public TDetailForm {
    Q_OBJECT
public:
    /// The opener's group for a new object.
    ravel::Value group;

    void LoadData() override;
    /// The chosen group, Null for "без группы".
    ravel::Value chosenGroup() const;

protected:
    TPlaceDetailForm(QWidget* parent, const PlaceKind& kind);
    bool SaveData() override;

private:
    QLineEdit* NameEdit = nullptr;
    QPlainTextEdit* AddrEdit = nullptr;
    QComboBox* GroupCombo = nullptr;
    PlaceFlagBoxes flags;

    PlaceDetailModel m_model;
};

inline const QString TxtNoGroupItem = QStringLiteral("без группы");
