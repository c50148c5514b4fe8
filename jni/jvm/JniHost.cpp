// JniHost — every call finds its class and method by path, name and signature, and releases what it made.
#include "jni/jvm/JniHost.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace {

// What a Java exception says of itself ("java.lang.IllegalStateException: store busy"); the exception
// must already be cleared.
std::string describe(JNIEnv* env, jthrowable t) {
    std::string text = "a Java exception";
    jclass cls = env->FindClass("java/lang/Throwable");
    if (cls) {
        jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
        if (toString) {
            auto s = static_cast<jstring>(env->CallObjectMethod(t, toString));
            if (!env->ExceptionCheck() && s) {
                text = JniHost::toUtf8(env, s);
            }
            if (s) {
                env->DeleteLocalRef(s);
            }
        }
        env->DeleteLocalRef(cls);
    }
    env->ExceptionClear();
    return text;
}

// What a call does with the player's store: its failure is then reported as a failed read or write.
enum class StoreUse { Read, Write, None };

// One static call: the class and method found, or nothing when either is missing (the caller then
// gives its failure value). Local references made here are released when it goes.
class StaticCall {
public:
    // A store call reports a missing method or an exception as a failed read or write.
    StaticCall(JniHost& host, const char* className, const char* method, const char* signature, StoreUse use)
        : _host(host), _env(host.env()), _name(std::string(className) + "." + method + signature), _use(use) {
        if (!_env) {
            _host.reportOnce(_name, "no JNI environment on this thread for " + _name);
            fail();
            return;
        }
        _class = _env->FindClass(className);
        if (!_class) {
            // No host class: no store at all, so nothing could have been saved (a fresh start each time).
            _env->ExceptionClear();
            _host.reportOnce(className, std::string("host class ") + className + " not found");
            return;
        }
        _method = _env->GetStaticMethodID(_class, method, signature);
        if (!_method) {
            _env->ExceptionClear();
            _host.reportOnce(_name, "host method " + _name + " not found");
            fail();
        }
    }
    ~StaticCall() {
        for (jobject ref : _refs) {
            _env->DeleteLocalRef(ref);
        }
        if (_class) {
            _env->DeleteLocalRef(_class);
        }
    }
    StaticCall(const StaticCall&) = delete;
    StaticCall& operator=(const StaticCall&) = delete;

    // True when the method was found and every argument could be made.
    bool ready() const { return _method != nullptr && !_argumentFailed; }
    JNIEnv* env() const { return _env; }
    jclass cls() const { return _class; }
    jmethodID method() const { return _method; }

    // A Java string of UTF-8 text, released with the call.
    jstring string(const std::string& s) {
        jstring j = _method ? JniHost::toJava(_env, s) : nullptr;
        if (!j) {
            _argumentFailed = true;
            return nullptr;
        }
        _refs.push_back(j);
        return j;
    }
    // A Java exception thrown by the host is cleared and logged: it must not reach the game, and what the
    // call returned means nothing.
    bool threw() {
        if (!_env->ExceptionCheck()) {
            return false;
        }
        jthrowable t = _env->ExceptionOccurred();
        _env->ExceptionClear();
        std::string text = describe(_env, t);
        _env->DeleteLocalRef(t);
        ELOG_WARN("host method %s threw %s; taken as no value", _name.c_str(), text.c_str());
        fail();
        return true;
    }
    // The result string of the call as UTF-8 ("" for null), its reference released.
    std::string result(jobject r) {
        if (threw()) {
            return "";
        }
        std::string out = JniHost::toUtf8(_env, static_cast<jstring>(r));
        if (r) {
            _env->DeleteLocalRef(r);
        }
        return out;
    }

private:
    void fail() {
        if (_use == StoreUse::Read) {
            _host.noteReadFailure();
        } else if (_use == StoreUse::Write) {
            _host.noteWriteFailure();
        }
    }

    JniHost& _host;
    JNIEnv* _env;
    std::string _name;
    StoreUse _use;
    jclass _class = nullptr;
    jmethodID _method = nullptr;
    bool _argumentFailed = false;
    std::vector<jobject> _refs;
};

} // namespace

JNIEnv* JniHost::env() {
    JNIEnv* env = nullptr;
    if (!_vm || _vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        return nullptr;
    }
    return env;
}

void JniHost::reportOnce(const std::string& what, const std::string& message) {
    if (_reported.insert(what).second) {
        ELOG_WARN("%s", message.c_str());
    }
}

bool JniHost::takeReadFailure() {
    bool failed = _readFailed;
    _readFailed = false;
    return failed;
}

StoreWriteError JniHost::takeWriteFailure() {
    // Java's store tells no cause the game could name more closely.
    StoreWriteError failure = _writeFailed ? StoreWriteError::Other : StoreWriteError::None;
    _writeFailed = false;
    return failure;
}

std::string JniHost::toUtf8(JNIEnv* env, jstring s) {
    if (!s) {
        return "";
    }
    const jsize length = env->GetStringLength(s);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    if (length > 0) {
        env->GetStringRegion(s, 0, length, units.data());
    }
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return "";
    }
    std::u16string text(units.begin(), units.end());
    return engine::utf16ToUtf8(text.data(), text.size());
}

jstring JniHost::toJava(JNIEnv* env, const std::string& utf8) {
    const std::u16string text = engine::utf8ToUtf16(utf8);
    std::vector<jchar> units(text.begin(), text.end());
    jstring j = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (!j) {
        env->ExceptionClear();
        ELOG_WARN("cannot make a Java string of %zu bytes", utf8.size());
    }
    return j;
}

namespace {

void javaSetInt(JniHost& host, const std::string& key, int value) {
    StaticCall call(host, JniHost::kHostClass, "setInt", "(Ljava/lang/String;I)V", StoreUse::Write);
    jstring k = call.string(key);
    if (call.ready()) {
        call.env()->CallStaticVoidMethod(call.cls(), call.method(), k, static_cast<jint>(value));
        call.threw();
    }
}

int javaGetInt(JniHost& host, const std::string& key, int def) {
    StaticCall call(host, JniHost::kHostClass, "getInt", "(Ljava/lang/String;I)I", StoreUse::Read);
    jstring k = call.string(key);
    if (!call.ready()) {
        return 0;
    }
    jint v = call.env()->CallStaticIntMethod(call.cls(), call.method(), k, static_cast<jint>(def));
    return call.threw() ? 0 : static_cast<int>(v);
}

void javaSetBool(JniHost& host, const std::string& key, bool value) {
    StaticCall call(host, JniHost::kHostClass, "setBool", "(Ljava/lang/String;Z)V", StoreUse::Write);
    jstring k = call.string(key);
    if (call.ready()) {
        call.env()->CallStaticVoidMethod(call.cls(), call.method(), k,
                                         static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE));
        call.threw();
    }
}

bool javaGetBool(JniHost& host, const std::string& key, bool def) {
    StaticCall call(host, JniHost::kHostClass, "getBool", "(Ljava/lang/String;Z)Z", StoreUse::Read);
    jstring k = call.string(key);
    if (!call.ready()) {
        return false;
    }
    jboolean v = call.env()->CallStaticBooleanMethod(call.cls(), call.method(), k,
                                                     static_cast<jboolean>(def ? JNI_TRUE : JNI_FALSE));
    return !call.threw() && v == JNI_TRUE;
}

void javaSetString(JniHost& host, const std::string& key, const std::string& value) {
    StaticCall call(host, JniHost::kHostClass, "setString", "(Ljava/lang/String;Ljava/lang/String;)V",
                    StoreUse::Write);
    jstring k = call.string(key);
    jstring v = call.string(value);
    if (call.ready()) {
        call.env()->CallStaticVoidMethod(call.cls(), call.method(), k, v);
        call.threw();
    }
}

std::string javaGetString(JniHost& host, const std::string& key, const std::string& def) {
    StaticCall call(host, JniHost::kHostClass, "getString",
                    "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", StoreUse::Read);
    jstring k = call.string(key);
    jstring d = call.string(def);
    if (!call.ready()) {
        return "";
    }
    return call.result(call.env()->CallStaticObjectMethod(call.cls(), call.method(), k, d));
}

} // namespace

void JniHost::storeValue(const std::string& key, const StoredValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        javaSetString(*this, key, *text);
    } else if (const auto* b = std::get_if<bool>(&value)) {
        javaSetBool(*this, key, *b);
    } else {
        javaSetInt(*this, key, std::get<int>(value));
    }
}

StoredValue JniHost::loadValue(const std::string& key, const StoredValue& def) {
    if (const auto* text = std::get_if<std::string>(&def)) {
        return javaGetString(*this, key, *text);
    }
    if (const auto* b = std::get_if<bool>(&def)) {
        return javaGetBool(*this, key, *b);
    }
    return javaGetInt(*this, key, std::get<int>(def));
}

int JniHost::getVersionCode() {
    StaticCall call(*this, kHostClass, "getVersionCode", "()I", StoreUse::None);
    if (!call.ready()) {
        return 0;
    }
    jint v = call.env()->CallStaticIntMethod(call.cls(), call.method());
    return call.threw() ? 0 : static_cast<int>(v);
}

std::string JniHost::makeHead(int kind) {
    StaticCall call(*this, kHostClass, "makeHead", "(I)Ljava/lang/String;", StoreUse::None);
    if (!call.ready()) {
        return "";
    }
    return call.result(
        call.env()->CallStaticObjectMethod(call.cls(), call.method(), static_cast<jint>(kind)));
}

std::string JniHost::keepDamagedStoreCopy() {
    // A host without the method keeps no copy; the game logs that none was kept.
    StaticCall call(*this, kHostClass, "keepDamagedStoreCopy", "()Ljava/lang/String;", StoreUse::None);
    if (!call.ready()) {
        return "";
    }
    return call.result(call.env()->CallStaticObjectMethod(call.cls(), call.method()));
}

namespace {
void callHelper(JniHost& host, const char* method) {
    StaticCall call(host, JniHost::kHelperClass, method, "()V", StoreUse::None);
    if (call.ready()) {
        call.env()->CallStaticVoidMethod(call.cls(), call.method());
        call.threw();
    }
}
} // namespace

void JniHost::openPage(HostPage page) {
    switch (page) {
    case HostPage::MoreGames:
        callHelper(*this, "viewMoreGames");
        break;
    case HostPage::Community:
        callHelper(*this, "launchGameCommunity");
        break;
    case HostPage::Recommend:
        callHelper(*this, "launchGameRecommend");
        break;
    }
}
