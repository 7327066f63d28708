#pragma once

#include "core/model/BsnChoiceModel.h"
#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The business selection dialog: the businesses where the user holds a function.
class TBsnSelector : public QDialog {
    Q_OBJECT
public:
    explicit TBsnSelector(QWidget* parent = nullptr);

    /// Opens the list of businesses of the logged-in user holding uid (Null: all of them).
    void openList(const ravel::Value& uid);
    void setDetachVisible(bool visible);
    /// True after "Отцепить".
    bool detached() const { return m_detached; }
    ravel::Value currentId() const;
    /// The businesses offered, positioned on the current one.
    ravel::ClientDataSet& businesses() { return m_model.rows(); }
    QString currentName() const;

    void accept() override;

private:
    void updateOk();

    BsnChoiceModel m_model;
    ravel::DataGrid* DBGrid1 = nullptr;
    QPushButton* btnDetach = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_detached = false;
};

/// Lets the user choose a business among those where he holds uid (Null: all of his). With autoPickSingle
/// an only business is taken without the dialog. True when bsn and name were changed: to the chosen
/// business, or to Null and empty after "Отцепить".
bool SelectBusiness(ravel::Value& bsn, QString& name, const ravel::Value& uid, QWidget* owner,
                    bool showDetach, bool autoPickSingle);

inline const QString CapSelectBusiness = QStringLiteral("Выберите бизнес");
