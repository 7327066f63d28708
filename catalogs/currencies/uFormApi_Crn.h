#pragma once

// The openers of the currency windows, for the main window's menus and other subsystems:
//   "Валюты" -> ShowCurrencyList(Null, Null, Null); "Настройка обновления курсов" -> ShowURLList();
//   "Обновить курсы" -> UpdateRates(); "История изменения курсов" -> ShowRateHist().

#include "catalogs/currencies/TCurProp.h"
#include "catalogs/currencies/TCurRateUpdater.h"
#include "catalogs/currencies/TFormParser.h"
#include "catalogs/currencies/TRateHist.h"
#include "catalogs/currencies/TSelectMes.h"
#include "catalogs/currencies/TURLList.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/currencies/TfCurrencyList.h"

/// Puts the currency commands of the main window's menu and the data module's currency dialog in place.
void RegisterCurrencyCommands();
