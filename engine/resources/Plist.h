// Plist — an XML property list read into a small tree of dicts, arrays, strings, numbers and flags.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One value of the tree. Readers are lenient: asking a value for another kind converts where that
// makes sense ("2" reads as 2, an integer as a real) and gives the fallback otherwise.
class Plist {
public:
    enum class Type { None, Dict, Array, String, Integer, Real, Bool };

    // Parses an asset (a name under the asset root); a None value when the file is missing or is not a
    // property list (logged). Bad entries inside a good file are logged and skipped.
    static Plist load(const std::string& assetName);
    // Parses text; `what` names it in log lines.
    static Plist parse(const std::string& xml, const std::string& what);

    Type getType() const { return _type; }
    bool isNone() const { return _type == Type::None; }
    bool isDict() const { return _type == Type::Dict; }
    bool isArray() const { return _type == Type::Array; }

    // Dict member, or null when this is not a dict or has no such key.
    const Plist* get(const std::string& key) const;
    // Dict members in key order.
    const std::map<std::string, Plist>& members() const { return _dict; }
    // Array items.
    const std::vector<Plist>& items() const { return _array; }

    std::string asString(const std::string& fallback = "") const;
    std::int64_t asInt(std::int64_t fallback = 0) const;
    double asReal(double fallback = 0) const;
    bool asBool(bool fallback = false) const;

    // Shorthands for a member: the fallback when it is missing or of no usable kind.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    double getReal(const std::string& key, double fallback = 0) const;
    std::int64_t getInt(const std::string& key, std::int64_t fallback = 0) const;
    bool getBool(const std::string& key, bool fallback = false) const;

    // Reads exactly `count` numbers out of a brace string such as "{{1,2},{3,4}}" (a rectangle, a point);
    // false on anything else, numbers beyond float's range included.
    static bool parseNumbers(const std::string& s, float* out, int count);

    static Plist makeString(std::string s);
    static Plist makeInteger(std::int64_t v);
    static Plist makeReal(double v);
    static Plist makeBool(bool v);
    static Plist makeDict();
    static Plist makeArray();
    // Adds a member to a dict or an item to an array (ignored for other kinds).
    void set(const std::string& key, Plist value);
    void push(Plist value);

private:
    Type _type = Type::None;
    std::string _string;
    std::int64_t _int = 0;
    double _real = 0;
    bool _bool = false;
    std::map<std::string, Plist> _dict;
    std::vector<Plist> _array;
};

} // namespace engine
