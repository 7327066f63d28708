#pragma once

/// Sets the main window's "Список заказов" and the costing window's opener the order lists call.
void RegisterOrderOpeners();
