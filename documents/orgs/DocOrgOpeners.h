#pragma once

/// Sets the main window's "НСИ" and the organisation and bank selectors the document windows call.
void RegisterDocOrgOpeners();
