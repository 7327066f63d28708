#pragma once

#include "core/model/TSelectedObj.h"

#include <QString>
#include <functional>

class QObject;
class QWidget;

// Openers of the business-objects explorer: the universal object selector, the system objects window, the
// counterparty and group choosers and the approval of new catalog objects.

/// The selector over one business (-13: all businesses of the user); a warehouse other than -1 shows its
/// stock in the ware list. True when the user confirmed a choice, the record then filled.
bool SelectUnivObject(QObject* owner, int bsn, TSelectedObj& obj, const ravel::Value& unused, quint16 mask,
                      bool unusedFlag = false, int warehouse = -1);
/// The selector over every business in which the user holds the function (Null: every business).
bool SelectUnivObjectEx(QObject* owner, const ravel::Value& func, TSelectedObj& obj,
                        const ravel::Value& unused, quint16 mask, bool unusedFlag = false);
/// Opens or brings forward the system objects window; the mask is not used.
void ShowEForm(const TSelectedObj& preselection, const ravel::Value& bsn, quint16 mask);

/// A counterparty through the navigator; on True ID, Name, id_Bsn and ObjType 5 are set.
bool SelectCA(QObject* unused, TSelectedObj& obj, const ravel::Value& disabled, const ravel::Value& bsn,
              int funcNumber);
/// A counterparty group; on True the group id (or a fixed id, -2 for a business node) and its name.
bool SelectCAGroup(const ravel::Value& bsn, ravel::Value& group, QString& name, bool showFullList,
                   bool showNoGroup, bool showUndefined);
/// A group of kind 10 accounts, 11 warehouses, 12 manufactures or 13 representatives.
bool SelectUnGroup(quint8 kind, const ravel::Value& bsn, ravel::Value& group, QString& name,
                   bool showFullList, bool showNoGroup, int excludedGroup = -1);

/// "Визирование объектов", modal.
void ShowNewObj();
/// The relink dialog; True when the server relinked the object onto the chosen one.
bool ShowReLink(int id, const QString& name, quint8 kind);

/// Hands the main window "aCatalogs" and "aNewObj", the "SelectUnivObject", "SelectCAGroup" and
/// "SelectUnGroup" pickers, and the catalog windows their group and counterparty choosers.
void RegisterObjectCommands();

/// The business dialog the explorer opens for "new business" and a business's properties (id -1 creates
/// one); true after OK and a successful save. The administration sets it at start-up.
using BusinessEditor = std::function<bool(ravel::Value& id, bool readOnly)>;
BusinessEditor& explorerBusinessEditor();
