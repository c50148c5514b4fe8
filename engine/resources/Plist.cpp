// Plist — the tinyxml2 walk that turns <plist> XML into values, skipping what it cannot read.
#include "engine/resources/Plist.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine {
namespace {
// Deeper nesting than this is no asset of ours; refusing it keeps a hostile file off the stack.
constexpr int kMaxDepth = 64;

// Whether nothing but white space follows the end of a number's text.
bool onlySpaceAfter(const char* end) {
    // The number parsers stop at the first character they cannot use, so this loop decides about
    // the rest: "12 " is a number, "12px" is not.
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') {
        ++end;
    }
    return *end == '\0';
}

// Base ten only. `out` is written on success alone, so callers may pass an uninitialised variable
// as long as they test the result.
bool readInteger(const char* text, std::int64_t& out) {
    if (!text) {
        return false;
    }
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE from an earlier call
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) {
        return false;
    }
    if (!onlySpaceAfter(end)) {
        return false;
    }
    out = v;
    return true;
}

// Takes whatever strtod takes, exponents included ("1e3" gives 1000), and makes no range check;
// asInt bounds the result before converting it.
bool readReal(const char* text, double& out) {
    if (!text) {
        return false;
    }
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text) {
        return false;
    }
    if (!onlySpaceAfter(end)) {
        return false;
    }
    out = v;
    return true;
}

// One parse's walk: value and dict call each other down the tree, passing the depth along. `what`
// is a reference used only in log lines, so the string must outlive the reader.
struct Reader {
    const std::string& what;

    // Reads one value element; false when it is of no kind we keep (the caller skips it).
    bool value(const tinyxml2::XMLElement* e, Plist& out, int depth) {
        const char* name = e->Name();
        const char* text = e->GetText();
        // The root is depth 0, so a value at depth 64 is still read and one at 65 refused. Array
        // items and dict values both pass depth + 1, which bounds the recursion through either.
        if (depth > kMaxDepth) {
            ELOG_ERROR("Plist %s: nested too deeply, the rest is skipped", what.c_str());
            return false;
        }
        if (std::strcmp(name, "dict") == 0) {
            out = Plist::makeDict();
            dict(e, out, depth);
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            out = Plist::makeArray();
            for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                Plist item;
                // A skipped item leaves no gap: an integer, a date and another integer give an
                // array of two, with the last at index 1.
                if (value(c, item, depth + 1)) {
                    out.push(std::move(item));
                }
            }
            return true;
        }
        if (std::strcmp(name, "string") == 0) {
            // GetText gives null for an empty element. That is a valid empty string here, while
            // the number readers refuse it.
            out = Plist::makeString(text ? text : "");
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            std::int64_t v;
            if (!readInteger(text, v)) {
                ELOG_WARN("Plist %s: bad integer \"%s\" skipped", what.c_str(), text ? text : "");
                return false;
            }
            out = Plist::makeInteger(v);
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            double v;
            if (!readReal(text, v)) {
                ELOG_WARN("Plist %s: bad real \"%s\" skipped", what.c_str(), text ? text : "");
                return false;
            }
            out = Plist::makeReal(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            out = Plist::makeBool(name[0] == 't');
            return true;
        }
        // These two kinds are dropped without a warning; the caller still gets false and stores
        // nothing.
        if (std::strcmp(name, "data") != 0 && std::strcmp(name, "date") != 0) {
            ELOG_WARN("Plist %s: unknown element <%s> skipped", what.c_str(), name);
        }
        return false;
    }

    // Keys and values are siblings in one flat list, so the walk pairs each <key> with the element
    // after it. A repeated key keeps its last readable value.
    void dict(const tinyxml2::XMLElement* e, Plist& out, int depth) {
        for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::strcmp(c->Name(), "key") != 0) {
                ELOG_WARN("Plist %s: <%s> where a <key> belongs, skipped", what.c_str(), c->Name());
                continue;
            }
            const char* key = c->GetText();
            auto* v = c->NextSiblingElement();
            // The cursor stays on the lone key, so the next round sees the following one as a key
            // in its own right: keys a, b and then an integer lose a and give b the integer.
            if (!v || std::strcmp(v->Name(), "key") == 0) {
                ELOG_WARN("Plist %s: key \"%s\" has no value", what.c_str(), key ? key : "");
                continue;
            }
            Plist item;
            if (value(v, item, depth + 1)) {
                out.set(key ? key : "", std::move(item));
            }
            // Steps onto the value even when it could not be read; otherwise the next round would
            // report it as an element standing where a key belongs.
            c = v;
        }
    }
};
} // namespace

Plist Plist::load(const std::string& assetName) {
    FileUtils* fu = FileUtils::getInstance();
    std::string path = fu->fullPathForFilename(assetName);
    // `ok` tells an unreadable file from an empty one, which goes on to parse and fails there as
    // XML.
    bool ok = false;
    std::vector<unsigned char> data = fu->getFileData(path, &ok);
    if (!ok) {
        ELOG_ERROR("Plist: cannot read %s", assetName.c_str());
        return {};
    }
    return parse(std::string(data.begin(), data.end()), assetName);
}

Plist Plist::parse(const std::string& xml, const std::string& what) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        ELOG_ERROR("Plist %s: not well-formed XML (%s)", what.c_str(), doc.ErrorStr());
        return {};
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The wrapper is optional: a bare <dict> at the root is read as well. An empty <plist> leaves
    // `root` null, which the test below catches.
    if (root && std::strcmp(root->Name(), "plist") == 0) {
        root = root->FirstChildElement();
    }
    Plist out;
    Reader reader{what};
    if (!root || !reader.value(root, out, 0)) {
        ELOG_ERROR("Plist %s: no value at the root", what.c_str());
        return {};
    }
    return out;
}

// Null both for a missing key and for a value that is no dict. The pointer leads into this Plist's
// own storage, so it must not outlive it.
const Plist* Plist::get(const std::string& key) const {
    if (_type != Type::Dict) {
        return nullptr;
    }
    auto it = _dict.find(key);
    return it == _dict.end() ? nullptr : &it->second;
}

std::string Plist::asString(const std::string& fallback) const {
    switch (_type) {
    case Type::String:
        return _string;
    case Type::Integer:
        return std::to_string(_int);
    case Type::Real:
        // to_string writes six decimals, so 0.5 becomes "0.500000".
        return std::to_string(_real);
    case Type::Bool:
        return _bool ? "true" : "false";
    default:
        return fallback;
    }
}

std::int64_t Plist::asInt(std::int64_t fallback) const {
    switch (_type) {
    case Type::Integer:
        return _int;
    case Type::Real:
        // Out-of-range reals would be undefined to convert; they keep the fallback.
        return (_real > -9.2e18 && _real < 9.2e18) ? static_cast<std::int64_t>(_real) : fallback;
    case Type::Bool:
        return _bool ? 1 : 0;
    case Type::String: {
        std::int64_t v;
        double d;
        // The integer reading goes first because a double cannot hold every 64-bit integer
        // exactly. "3.7" fails it at the point, is read as a real and truncated to 3.
        if (readInteger(_string.c_str(), v)) {
            return v;
        }
        if (readReal(_string.c_str(), d) && d > -9.2e18 && d < 9.2e18) {
            return static_cast<std::int64_t>(d);
        }
        return fallback;
    }
    default:
        return fallback;
    }
}

double Plist::asReal(double fallback) const {
    switch (_type) {
    case Type::Integer:
        return static_cast<double>(_int);
    case Type::Real:
        return _real;
    case Type::Bool:
        return _bool ? 1 : 0;
    case Type::String: {
        double d;
        return readReal(_string.c_str(), d) ? d : fallback;
    }
    default:
        return fallback;
    }
}

bool Plist::asBool(bool fallback) const {
    switch (_type) {
    case Type::Bool:
        return _bool;
    case Type::Integer:
        return _int != 0;
    case Type::Real:
        return _real != 0;
    case Type::String:
        // The match is exact, case and spaces included: "Yes" gives the fallback.
        if (_string == "true" || _string == "YES" || _string == "1") {
            return true;
        }
        if (_string == "false" || _string == "NO" || _string == "0") {
            return false;
        }
        return fallback;
    default:
        return fallback;
    }
}

// In this getter and the three after it, the fallback serves both a missing key and a value that
// cannot be converted.
std::string Plist::getString(const std::string& key, const std::string& fallback) const {
    const Plist* v = get(key);
    return v ? v->asString(fallback) : fallback;
}
double Plist::getReal(const std::string& key, double fallback) const {
    const Plist* v = get(key);
    return v ? v->asReal(fallback) : fallback;
}
std::int64_t Plist::getInt(const std::string& key, std::int64_t fallback) const {
    const Plist* v = get(key);
    return v ? v->asInt(fallback) : fallback;
}
bool Plist::getBool(const std::string& key, bool fallback) const {
    const Plist* v = get(key);
    return v ? v->asBool(fallback) : fallback;
}

Plist Plist::makeString(std::string s) {
    Plist p;
    p._type = Type::String;
    p._string = std::move(s);
    return p;
}
Plist Plist::makeInteger(std::int64_t v) {
    Plist p;
    p._type = Type::Integer;
    p._int = v;
    return p;
}
Plist Plist::makeReal(double v) {
    Plist p;
    p._type = Type::Real;
    p._real = v;
    return p;
}
Plist Plist::makeBool(bool v) {
    Plist p;
    p._type = Type::Bool;
    p._bool = v;
    return p;
}
Plist Plist::makeDict() {
    Plist p;
    p._type = Type::Dict;
    return p;
}
Plist Plist::makeArray() {
    Plist p;
    p._type = Type::Array;
    return p;
}

// Does nothing unless this is a dict, just as push does nothing unless this is an array.
void Plist::set(const std::string& key, Plist value) {
    if (_type == Type::Dict) {
        _dict[key] = std::move(value);
    }
}
void Plist::push(Plist value) {
    if (_type == Type::Array) {
        _array.push_back(std::move(value));
    }
}

// Braces, commas and spaces are skipped wherever they stand, without matching: "{{2,3},{40,50}}"
// with a count of 4 gives 2, 3, 40, 50. On false, `out` may already hold the first few numbers.
bool Plist::parseNumbers(const std::string& s, float* out, int count) {
    const char* p = s.c_str();
    int n = 0;
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        char* end = nullptr;
        // Read as a double so the range can be tested before narrowing; the negated comparison
        // also turns away NaN. A number beyond `count` fails too, before it could be written past
        // the end of `out`.
        double v = std::strtod(p, &end);
        // Beyond float's range a rectangle would come out infinite.
        if (end == p || n == count || !(std::fabs(v) <= std::numeric_limits<float>::max())) {
            return false;
        }
        out[n++] = static_cast<float>(v);
        p = end;
    }
    // Too few numbers fail as well: "{1,2}" with a count of 4 is false.
    return n == count;
}

} // namespace engine
