#pragma once

/// Sets the main window's commands of the cost-category reports.
void RegisterCostCategoryOpeners();
