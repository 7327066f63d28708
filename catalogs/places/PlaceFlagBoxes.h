#pragma once

#include <QString>

class QCheckBox;
class QFormLayout;
class QWidget;
struct PlaceKind;

/// The flags under the fields of an account's, warehouse's or manufacture's detail form: sent to the
/// remote bases (on for a new object), shown on the balance's first level, and the deletion mark, which
/// stays hidden. Each form's record (AccRecord, PlaceRecord) carries the three alike.
class PlaceFlagBoxes {
public:
    /// The boxes on form, the first two as rows of fields.
    void create(QWidget* form, QFormLayout* fields);
    template <class Record> void show(const Record& rec) {
        showFlags(rec.disabled, rec.needSend, rec.showInRoot);
    }
    template <class Record> void take(Record& rec) const {
        rec.disabled = disabled();
        rec.needSend = needSend();
        rec.showInRoot = showInRoot();
    }
    /// A new object is sent to the remote bases.
    void showNew();

private:
    void showFlags(bool disabled, bool needSend, bool showInRoot);
    bool disabled() const;
    bool needSend() const;
    bool showInRoot() const;

    QCheckBox* cbNeedSend = nullptr;
    QCheckBox* cbShowInRoot = nullptr;
    QCheckBox* DisabledCheckBox = nullptr;
};

/// The refusal of a save: the kind's "name taken" text with the name when that was the reason, else the
/// general one.
void showPlaceSaveRefused(QWidget* form, bool nameTaken, const PlaceKind& kind, const QString& name);
