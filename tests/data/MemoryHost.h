// MemoryHost — an in-memory host for tests: typed values, a log of every write, batch counts, and reads
// or writes that fail on demand.
#pragma once

#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/HostInterface.h"

// Keeps typed values in a map and passes every read through get and every write through put, where
// faults are produced on demand. Tests set the public fields to choose a fault, then inspect
// values, the write log and the kept copies. A failed read or write is not visible in the call
// itself: it is remembered until takeReadFailure or takeWriteFailure collects it, so the caller
// has to ask after its calls.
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
        // Only the outermost commit counts as a batch, so nested begin and commit pairs add one in
        // total.
        if (--batchDepth == 0) {
            ++batches;
        }
    }
    std::string keepDamagedStoreCopy() override {
        // An empty store has nothing to keep, and the empty name tells the caller that no copy was
        // made.
        if (values.empty()) {
            return "";
        }
        damagedCopies.push_back(values);
        return "memory-copy-" + std::to_string(damagedCopies.size());
    }
    bool takeReadFailure() override {
        // Asking clears the report, so one failure is not blamed on later reads.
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
    // Throws when the key is absent or holds another type, so a test fails loudly instead of
    // comparing a default.
    template <class T> T value(const std::string& key) const { return std::get<T>(values.at(key)); }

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
            // The first error stays until it is taken; later failing writes do not replace it.
            if (writeFailed == StoreWriteError::None) {
                writeFailed = failWrites;
            }
            return;
        }
        // The type of v picks the variant's type, so writing an int over a string changes what
        // later reads can find.
        values[key] = v;
        writes.push_back(key + "=" + shown);
    }
    template <class T> T get(const std::string& key, T def) {
        ++readsTried;
        if (failNextReads > 0 || unreadable.count(key)) {
            // Stops at zero, since an unreadable key also comes through here when no failures are
            // left to count down.
            failNextReads = failNextReads > 0 ? failNextReads - 1 : 0;
            readFailed = true;
            return def;
        }
        auto it = values.find(key);
        // A value of another type gives the default without reporting a failure, just like a key
        // that is absent.
        if (it == values.end() || !std::holds_alternative<T>(it->second)) {
            return def;
        }
        return std::get<T>(it->second);
    }
    bool readFailed = false;
    StoreWriteError writeFailed = StoreWriteError::None;
};
