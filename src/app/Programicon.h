// The program's icon (the design of desktop/vistrel.svg: a looped network of four points), painted here so
// that the windows carry it without an SVG reader.
#pragma once
#include <QIcon>

QIcon ProgramIcon();
