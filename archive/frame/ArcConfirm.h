#pragma once

#include "platform/ui/DialogService.h"

#include <QString>

class QWidget;

// A Yes/No question of the archive's actions: true on Yes. No is the default button unless told otherwise.
inline bool confirmed(QWidget* owner, const QString& caption, const QString& text,
                      ravel::MessageKind kind = ravel::MessageKind::Confirmation, bool noByDefault = true) {
    using ravel::MessageButton;
    return ravel::DialogService::show(kind, caption, text, MessageButton::Yes | MessageButton::No,
                                      noByDefault ? MessageButton::No : MessageButton::None,
                                      owner) == MessageButton::Yes;
}
