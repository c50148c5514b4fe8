// MemoryHost — an in-memory host for tests: typed values, a log of every write, batch counts, and reads
// or writes that fail on demand.
#pragma once

#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/HostInterface.h"

// Stands in for the platform's store so that tests can set up, spoil and inspect player data
// directly through the public fields. Writes pass through put() and reads through get(), and that
// is where the failure switches act. A failure is not returned by the call itself: it is
// remembered until takeReadFailure() or takeWriteFailure() fetches and clears it, so the caller
// has to ask after reading or writing.
class MemoryHost : public HostInterface {
public:
    using Value = std::variant<int, bool, std::string>;

    void storeValue(const std::string& key, const StoredValue& value) override {
        if (const auto* text = std::get_if<std::string>(&value)) {
            put(key, value, *text);
        } else if (const auto* b = std::get_if<bool>(&value)) {
            put(key, value, *b ? "true" : "false");
        } else {
            put(key, value, std::to_string(std::get<int>(value)));
        }
    }
    // The type of the default chooses the type that is read, so an entry stored as text but asked
    // for as a number gives the default, with no failure reported.
    StoredValue loadValue(const std::string& key, const StoredValue& def) override {
        if (std::holds_alternative<std::string>(def)) {
            return get<std::string>(key, std::get<std::string>(def));
        }
        if (std::holds_alternative<bool>(def)) {
            return get<bool>(key, std::get<bool>(def));
        }
        return get<int>(key, std::get<int>(def));
    }
    int getVersionCode() override { return versionCode; }
    std::string makeHead(int kind) override { return "head" + std::to_string(kind) + ";"; }
    void openPage(HostPage page) override {
        pages.push_back(page == HostPage::MoreGames   ? "more"
                        : page == HostPage::Community ? "community"
                                                      : "recommend");
    }
    void beginBatch() override { ++batchDepth; }
    // Only the outermost commit counts as a batch. Writes take effect at once and do not wait for
    // it.
    void commitBatch() override {
        if (--batchDepth == 0) {
            ++batches;
        }
    }
    // An empty store has nothing to keep: no copy is added and the returned name is empty.
    std::string keepDamagedStoreCopy() override {
        if (values.empty()) {
            return "";
        }
        damagedCopies.push_back(values);
        return "memory-copy-" + std::to_string(damagedCopies.size());
    }
    bool takeReadFailure() override {
        bool failed = readFailed;
        readFailed = false;
        return failed;
    }
    StoreWriteError takeWriteFailure() override {
        StoreWriteError error = writeFailed;
        writeFailed = StoreWriteError::None;
        return error;
    }

    bool has(const std::string& key) const { return values.count(key) != 0; }
    // Throws if the key is missing or holds another type, so a test has to ask for exactly the
    // stored type.
    template <class T> T value(const std::string& key) const { return std::get<T>(values.at(key)); }

    // The version the host reports, separate from the "versionCode" entry in values.
    int versionCode = 3;
    std::map<std::string, Value> values;
    // "key=value" for every write, in order.
    std::vector<std::string> writes;
    std::vector<std::string> pages;
    std::vector<std::map<std::string, Value>> damagedCopies;
    int batchDepth = 0;
    int batches = 0;
    // The next this many reads get no answer (the default comes back and the failure is reported).
    int failNextReads = 0;
    // Keys whose every read gets no answer.
    std::set<std::string> unreadable;
    // While set, nothing is stored and every write reports this.
    StoreWriteError failWrites = StoreWriteError::None;
    int readsTried = 0;

private:
    template <class T> void put(const std::string& key, T v, const std::string& shown) {
        if (failWrites != StoreWriteError::None) {
            // The first error stays until it is taken; later failures do not replace it.
            if (writeFailed == StoreWriteError::None) {
                writeFailed = failWrites;
            }
            return;
        }
        values[key] = v;
        writes.push_back(key + "=" + shown);
    }
    template <class T> T get(const std::string& key, T def) {
        ++readsTried;
        if (failNextReads > 0 || unreadable.count(key)) {
            // A read of an unreadable key also uses up one of the counted failures, and the count
            // never drops below 0.
            failNextReads = failNextReads > 0 ? failNextReads - 1 : 0;
            readFailed = true;
            return def;
        }
        auto it = values.find(key);
        if (it == values.end() || !std::holds_alternative<T>(it->second)) {
            return def;
        }
        return std::get<T>(it->second);
    }
    bool readFailed = false;
    StoreWriteError writeFailed = StoreWriteError::None;
};
