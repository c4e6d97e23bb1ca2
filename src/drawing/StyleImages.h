#pragma once

// The pictures beside the point-style and line-style pickers. They are drawn
// by the plan engine itself, so a picker shows a style as the plan draws it.

#include "dialogframework/QMVwwdbCombo.h"

// StyleImageCount square pictures of side pixels: the point symbols from
// PointStyleImageOffset, the line styles from LineStyleImageOffset, black
// on a transparent ground.
TQMVImageList MakeStyleImageList(int side = 24);
