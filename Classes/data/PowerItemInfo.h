// PowerItemInfo — one entry of the player's power item stock, with its built-in catalogue data.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

class PowerItemInfo : public engine::Ref {
public:
    static engine::RefPtr<PowerItemInfo> create(int type, bool consumable, const std::string& name,
                                                const std::string& desp, const std::string& icon);
    // The catalogue entry of a type (1..9) with count 0, or empty for a type the game doesn't have.
    static engine::RefPtr<PowerItemInfo> createFromCatalogue(int type);
    // Every catalogue type, in the order the store lists them.
    static const std::vector<int>& getCatalogueOrder();

    int getType() const { return _type; }
    // Consumable items are used up one at a time; the others switch a feature on while owned.
    bool isConsumable() const { return _consumable; }
    const std::string& getName() const { return _name; }
    const std::string& getDesp() const { return _desp; }
    // The icon's sprite frame is "power_item_" + this key.
    const std::string& getIcon() const { return _icon; }
    int getStatus() const { return _status; }
    int getCount() const { return _count; }
    int getFreeCount() const { return _freeCount; }
    void setStatus(int status) { _status = status; }
    void setCount(int count) { _count = count; }
    void setFreeCount(int count) { _freeCount = count; }
    // What the player may use now: owned plus free uses of this level.
    int getTotalCount() const;
    // Status and count back to 0.
    void reset();

    // "type=%d$$status=%d$$count=%d$$", the stored form of an item.
    static std::string packLevelInfoToString(const PowerItemInfo* item);
    // A new item from the catalogue with the stored status and count, or empty when the text is not one.
    static engine::RefPtr<PowerItemInfo> unpackLevelInfoFromString(const std::string& text);

private:
    PowerItemInfo() = default;
    bool init(int type, bool consumable, const std::string& name, const std::string& desp,
              const std::string& icon);

    int _type = 0;
    bool _consumable = false;
    std::string _name;
    std::string _desp;
    std::string _icon;
    int _status = 0;
    int _count = 0;
    int _freeCount = 0;
};
