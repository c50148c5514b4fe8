// MemoryHost — an in-memory host for tests: typed values, a log of every write, batch counts.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "app/HostInterface.h"

class MemoryHost : public HostInterface {
public:
    using Value = std::variant<int, bool, std::string>;

    void setInt(const std::string& key, int value) override { put(key, value, std::to_string(value)); }
    int getInt(const std::string& key, int def) override { return get<int>(key, def); }
    void setBool(const std::string& key, bool value) override { put(key, value, value ? "true" : "false"); }
    bool getBool(const std::string& key, bool def) override { return get<bool>(key, def); }
    void setString(const std::string& key, const std::string& value) override { put(key, value, value); }
    std::string getString(const std::string& key, const std::string& def) override {
        return get<std::string>(key, def);
    }
    int getVersionCode() override { return versionCode; }
    std::string makeHead(int kind) override { return "head" + std::to_string(kind) + ";"; }
    void viewMoreGames() override { pages.push_back("more"); }
    void launchGameCommunity() override { pages.push_back("community"); }
    void launchGameRecommend() override { pages.push_back("recommend"); }
    void beginBatch() override { ++batchDepth; }
    void commitBatch() override {
        if (--batchDepth == 0) {
            ++batches;
        }
    }
    std::string keepDamagedStoreCopy() override {
        if (values.empty()) {
            return "";
        }
        damagedCopies.push_back(values);
        return "memory-copy-" + std::to_string(damagedCopies.size());
    }

    bool has(const std::string& key) const { return values.count(key) != 0; }
    template <class T> T value(const std::string& key) const { return std::get<T>(values.at(key)); }

    int versionCode = 3;
    std::map<std::string, Value> values;
    // "key=value" for every write, in order.
    std::vector<std::string> writes;
    std::vector<std::string> pages;
    std::vector<std::map<std::string, Value>> damagedCopies;
    int batchDepth = 0;
    int batches = 0;

private:
    template <class T> void put(const std::string& key, T v, const std::string& shown) {
        values[key] = v;
        writes.push_back(key + "=" + shown);
    }
    template <class T> T get(const std::string& key, T def) const {
        auto it = values.find(key);
        if (it == values.end() || !std::holds_alternative<T>(it->second)) {
            return def;
        }
        return std::get<T>(it->second);
    }
};
