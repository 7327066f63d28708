#pragma once

// The openers of the currency windows, for the main window's menus and other subsystems:
//   "Валюты" -> ShowCurrencyList(Null, Null, Null); "Настройка обновления курсов" -> ShowURLList();
//   "Обновить курсы" -> UpdateRates(); "История изменения курсов" -> ShowRateHist().

#include "catalogs/TCurProp.h"
#include "catalogs/TCurRateUpdater.h"
#include "catalogs/TFormParser.h"
#include "catalogs/TRateHist.h"
#include "catalogs/TSelectMes.h"
#include "catalogs/TURLList.h"
#include "catalogs/TfCurSelector.h"
#include "catalogs/TfCurrencyList.h"

/// Puts the currency commands of the main window's menu and the data module's currency dialog in place.
void RegisterCurrencyCommands();
