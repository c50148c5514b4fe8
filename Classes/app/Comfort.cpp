/*
 * Asks GameData afresh on each call; nothing is kept here.
 */
#include "app/Comfort.h"

#include "data/GameData.h"

bool Comfort::reduceMotion() {
    return GameData::instance()->getSettingReduceMotion();
}
