// PowerItemInfo — the item catalogue and the stored item strings.
#include "data/PowerItemInfo.h"

#include <algorithm>

#include "app/Utils.h"

namespace {

// Holds the built-in item catalogue and makes stock items from it, and packs an item's type,
// status and count as text. The type is the link between the two: unpacking looks it up in the
// catalogue to regain name, description, icon and consumable flag, then applies the stored status
// and count. Changing a type number would therefore attach saved counts to another item.
struct CatalogueEntry {
    int type;
    const char* icon;
    bool consumable;
    const char* name;
    const char* desp;
};

const CatalogueEntry kCatalogue[] = {
    {1, "drum", false, "咚咚鼓", "敲击咚咚鼓！\n得分加倍！"},
    {2, "rainbow", true, "彩虹泡泡", "能当任何颜色\n的泡泡！"},
    {3, "bomb", true, "炸弹泡泡", "能炸掉周围的\n泡泡！"},
    {4, "aim", true, "精确瞄准", "能精确瞄准命\n中的泡泡！"},
    {5, "extra", true, "额外泡泡复活", "复活并补充\n10个泡泡！"},
    {6, "bless", true, "鸟神祝福复活", "复活并把诅咒\n泡泡变闪电！"},
    {7, "capsule", false, "泡泡胶囊", "每关增加8个\n泡泡！"},
    {8, "advanceaim", false, "折射瞄准", "能让瞄准线\n模拟折射！"},
    {9, "superaim", false, "超级瞄准", "每关免费使用\n3次精确瞄准！"},
};

} // namespace

engine::RefPtr<PowerItemInfo> PowerItemInfo::create(int type, bool consumable, const std::string& name,
                                                    const std::string& desp, const std::string& icon) {
    engine::RefPtr<PowerItemInfo> item(new PowerItemInfo());
    if (!item->init(type, consumable, name, desp, icon)) {
        return nullptr;
    }
    return item;
}

bool PowerItemInfo::init(int type, bool consumable, const std::string& name, const std::string& desp,
                         const std::string& icon) {
    _type = type;
    _consumable = consumable;
    _name = name;
    _desp = desp;
    _icon = icon;
    return true;
}

// Returns a new item on every call, so changing its counts leaves the catalogue untouched.
engine::RefPtr<PowerItemInfo> PowerItemInfo::createFromCatalogue(int type) {
    for (const CatalogueEntry& e : kCatalogue) {
        if (e.type == type) {
            // The argument order differs from the field order in CatalogueEntry: the icon goes
            // last here. Swapped strings would still compile.
            return create(e.type, e.consumable, e.name, e.desp, e.icon);
        }
    }
    return nullptr;
}

// Lists the non-consumable types 1, 7, 8 and 9 first, then the consumables 2 to 6. It is separate
// from kCatalogue, so a new type must be added to both.
const std::vector<int>& PowerItemInfo::getCatalogueOrder() {
    static const std::vector<int> order = {1, 7, 8, 9, 2, 3, 4, 5, 6};
    return order;
}

int PowerItemInfo::getTotalCount() const {
    // Widened before adding, so the sum cannot overflow int: 2147483647 owned plus 3 free is
    // clamped back to 2147483647.
    long long total = static_cast<long long>(_count) + _freeCount;
    return static_cast<int>(std::clamp<long long>(total, -2147483647LL - 1, 2147483647LL));
}

// The free count is left as it was.
void PowerItemInfo::reset() {
    _status = 0;
    _count = 0;
}

// The free count is not written, so an unpacked item starts with 0 free uses.
std::string PowerItemInfo::packLevelInfoToString(const PowerItemInfo* item) {
    if (!item) {
        return "";
    }
    return "type=" + Utils::int2str(item->_type) + "$$status=" + Utils::int2str(item->_status) +
           "$$count=" + Utils::int2str(item->_count) + "$$";
}

engine::RefPtr<PowerItemInfo> PowerItemInfo::unpackLevelInfoFromString(const std::string& text) {
    if (text.empty()) {
        return nullptr;
    }
    int type = 0, status = 0, count = 0;
    int recognised = 0;
    for (const std::string& part : Utils::componentsSeparatedByString(text, "$$")) {
        if (part.empty()) {
            continue;
        }
        if (Utils::hasPrefix(part, "type=")) {
            // The offsets 5, 7 and 6 are the key lengths including "=", so "count=12" gives "12".
            type = Utils::readInt(part.substr(5));
        } else if (Utils::hasPrefix(part, "status=")) {
            status = Utils::readInt(part.substr(7));
        } else if (Utils::hasPrefix(part, "count=")) {
            count = Utils::readInt(part.substr(6));
        } else {
            // Skips the increment below, so an unknown part doesn't count towards the three
            // required.
            continue;
        }
        ++recognised;
    }
    if (recognised != 3) {
        return nullptr;
    }
    engine::RefPtr<PowerItemInfo> item = createFromCatalogue(type);
    // A type outside the catalogue rejects the whole text, even when its three parts were read.
    if (!item) {
        return nullptr;
    }
    item->setStatus(status);
    item->setCount(count);
    return item;
}
