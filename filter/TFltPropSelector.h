#pragma once

#include "filter/model/UFPropChoice.h"
#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class TUFTree;

namespace ravel {
class ServerConnection;
}

/// Picks one object or property of a universe in the object tree, of the kinds its caller allows.
class TFltPropSelector : public QDialog {
    Q_OBJECT

public:
    explicit TFltPropSelector(QWidget* parent = nullptr);

    void Init(ravel::ServerConnection& connection, int id_univ, const ravel::Value& business, bool numbers,
              bool dates, bool strings, bool objects);
    /// The tree's chosen item; nullptr for none or a group.
    const TUFDBObj* Chosen() const;

private:
    void updateOk();

    TUFTree* UFTree1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    UFPropKinds m_kinds;
};

/// True when the user closed the selector with "OK"; only then are the outs written (object id, property id
/// Null for an object, relation id, type code 2 for an object). A refused load is shown and answers false.
bool SelectFltProp(ravel::ServerConnection& connection, int id_univ, const ravel::Value& business,
                   QWidget* owner, ravel::Value& id_Obj, ravel::Value& id_Prop, ravel::Value& ID_Rel,
                   int& typeCode, bool numbers, bool dates, bool strings, bool objects);
