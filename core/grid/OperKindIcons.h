#pragma once

#include <QPixmap>

/// Our pictures of the icon indexes of ArcRowLook: a coloured badge with a letter per meaning, 16 by 16;
/// null for an index without one.
QPixmap OperIconPixmap(int index);

