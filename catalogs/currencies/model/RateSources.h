#pragma once

#include "platform/web/PageDownloader.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <optional>

namespace ravel {
class THyperParse;
} // namespace ravel

/// A table of a page as cell texts, [row][column]; std::nullopt when the table cannot be read.
using TTableGrid = std::optional<QVector<QStringList>>;

/// The address of a rate page for a date: the template lower-cased, the longest "*yyyy"/"*yy"/"*y",
/// "*mm"/"*m" and "*dd"/"*d" token of each group replaced at its first occurrence.
QString BuildRateURL(const QString& urlTemplate, const QDate& date);

/// The download settings of this user: the receive time-out and the folder local pages may come from
/// (value "LocalFolder" under RegKeyPath() + "\RateSources"; none by default).
ravel::DownloadOptions RateDownloadOptions();
inline const QString RegRateSourcesKey = QStringLiteral("RateSources");
inline const QString RegRateLocalFolder = QStringLiteral("LocalFolder");
inline const QString RegRateTimeoutMs = QStringLiteral("TimeoutMs");

/// Empties page and fills it; false when the address cannot be opened. An address the downloader refuses
/// (not http or https, a local file outside the user's folder) raises ravel::DownloadRefused.
bool DownloadPage(const QString& address, QStringList& page, QString* reason = nullptr);

/// Table number (from 1, nested tables counted in the order of their start tags) of the tokens.
TTableGrid ExtractTable(int tableNumber, const ravel::THyperParse& tokens);
TTableGrid ExtractTable(int tableNumber, const QStringList& page);
int CountTables(const QStringList& page);
int CountTables(const ravel::THyperParse& tokens);
