#pragma once

#include "catalogs/base/TDetailForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

/// The warehouse and manufacture detail forms (twins): name, address, business, group from the list of
/// the business's groups, flags; saved through one server method.
class TPlaceDetailForm : public TDetailForm {
    Q_OBJECT
public:
    QLineEdit* NameEdit = nullptr;
    QPlainTextEdit* AddrEdit = nullptr;
    QComboBox* GroupCombo = nullptr;
    QCheckBox* cbNeedSend = nullptr;
    QCheckBox* cbShowInRoot = nullptr;
    QCheckBox* DisabledCheckBox = nullptr;

    /// The opener's group for a new object.
    ravel::Value group;

    void LoadData() override;
    /// The chosen group, Null for "без группы".
    ravel::Value chosenGroup() const;

protected:
    struct Kind {
        QString recordProvider; // "dsGetWareHouse"
        QString businessField;  // "id_Business"
        QString groupField;     // "id_Warehouse_Group"
        QString groupProvider;  // "dsWHGroup"
        QString saveMethod;     // "WH_Edit"
    };
    TPlaceDetailForm(QWidget* parent, Kind kind);
    bool SaveData() override;

private:
    Kind m_kind;
};

inline const QString TxtNoGroupItem = QStringLiteral("без группы");
