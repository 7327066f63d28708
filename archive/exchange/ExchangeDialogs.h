#pragma once

#include <QString>
#include <QStringList>

class QWidget;

/// The file dialogs of the exchange windows; they run through runModal, so that a script answers them.
namespace ExchangeDialogs {

/// The file to write, offered under the proposed name; empty when cancelled.
QString askSaveFile(QWidget* owner, const QString& title, const QString& filter, const QString& suffix,
                    const QString& proposed);
/// Files to read (several when many is set); empty when cancelled.
QStringList askOpenFiles(QWidget* owner, const QString& title, const QString& filter, bool many);

} // namespace ExchangeDialogs
