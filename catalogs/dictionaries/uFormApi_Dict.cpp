/*
 * Opens the dictionary windows of a business and ties them to the main window's commands. Each
 * window has a QPointer that ShowBsnDictWindow receives together with a function building the
 * form. That function creates the form, sets a frame into it and points the form's load at the
 * frame's Load, which is how a business reaches the frame.
 */
#include "catalogs/dictionaries/uFormApi_Dict.h"

#include "catalogs/dictionaries/TBsnDictForm.h"
#include "catalogs/dictionaries/TSMGList.h"
#include "catalogs/dictionaries/TfDistribDict.h"
#include "catalogs/dictionaries/TfExtData.h"
#include "core/Openers.h"

#include <QPointer>

using namespace ravel;

namespace {

// A QPointer turns null by itself when its window is destroyed, so a closed and deleted window
// leaves no dangling pointer here.
QPointer<TBsnDictForm> FormalDict;
QPointer<TBsnDictForm> FuncDict;
QPointer<TBsnDictForm> ExtData;

void showDistribDict(QPointer<TBsnDictForm>& single, const DistribDictKind& kind) {
    // The builder holds kind by reference, so kind must outlive each use of it.
    ShowBsnDictWindow(single, [&kind] {
        auto* form = new TBsnDictForm(nullptr, QString::fromUtf8(kind.caption),
                                      QString::fromUtf8(kind.keyName), QString::fromUtf8(kind.windowClass));
        auto* frame = new TfDistribDict(form, kind);
        form->setFrame(frame);
        // The raw frame pointer is valid as long as the form, because the form is the frame's
        // parent and also owns load.
        form->load = [frame](const Value& bsn) { frame->Load(bsn); };
        return form;
    });
}

} // namespace

void ShowFormalDict() {
    showDistribDict(FormalDict, FormalDictKind);
}

void ShowFuncDict() {
    showDistribDict(FuncDict, FuncDictKind);
}

void ShowExtData() {
    ShowBsnDictWindow(ExtData, [] {
        auto* form = new TBsnDictForm(nullptr, QStringLiteral("Дополнительные параметры"),
                                      QStringLiteral("ExtData"), QStringLiteral("TExtData"));
        auto* frame = new TfExtData(form);
        form->setFrame(frame);
        form->load = [frame](const Value& bsn) { frame->Load(bsn); };
        return form;
    });
}

void RegisterDictCommands() {
    Openers::get().command(MainCommand::aMessages).set([](QWidget*) { ShowMSGList(); });
    Openers::get().command(MainCommand::aFormalDict).set([](QWidget*) { ShowFormalDict(); });
    Openers::get().command(MainCommand::aFuncDict).set([](QWidget*) { ShowFuncDict(); });
    Openers::get().command(MainCommand::aExtData).set([](QWidget*) { ShowExtData(); });
}
