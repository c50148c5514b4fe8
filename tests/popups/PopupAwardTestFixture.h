// PopupAwardTestFixture — the popup world with a login calendar on a fixed day and helpers for the item
// stock.
#pragma once

#include "data/PowerItemInfo.h"
#include "popups/PopupTestFixture.h"

#include <ctime>

class AwardPopupTest : public PopupTest {
protected:
    void SetUp() override {
        // The calendar (in the world's own user defaults) reads a fixed day.
        UserRecord::setClock([] {
            std::tm t{};
            t.tm_yday = 100;
            t.tm_year = 126;
            return t;
        });
        PopupTest::SetUp();
        // A fresh start writes a new calendar: it must come before a test sets its streak day.
        GameData::instance();
    }
    void TearDown() override {
        PopupTest::TearDown();
        UserRecord::setClock(nullptr);
    }

    static PowerItemInfo* item(int type) { return GameData::instance()->getPowerItemInfo(type); }
    static int stock(int type) { return item(type) ? item(type)->getCount() : -1; }
    static void setStock(int type, int count) {
        item(type)->setCount(count);
        GameData::instance()->savePowerItemInfo(item(type));
    }
    // How many times the host store was written the item string of `type`.
    int itemWrites(int type) const {
        int n = 0;
        const std::string packed = "=type=" + std::to_string(type) + "$$";
        for (const std::string& write : host.writes) {
            n += write.find(packed) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    engine::Node* childWithTag(int tag) const { return scene->getChildByTag(tag); }
};
