#pragma once

#include <QString>

// What a document prints at VAT rate 0 where a VAT would stand: its cells, the lines' and the totals', say
// "без НДС", a caption of the VAT "Без налога (НДС)".
namespace NoVatTexts {

inline const QString Cell = QStringLiteral("без НДС");
inline const QString Caption = QStringLiteral("Без налога (НДС)");

} // namespace NoVatTexts
