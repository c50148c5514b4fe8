// HelperShootPathInterpolatePoint is a plain value; the lookup that fills it lives in ShootPath.
#include "playfield/HelperShootPathInterpolatePoint.h"
