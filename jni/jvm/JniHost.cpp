// JniHost — every call finds its class and method by path, name and signature, and releases what it made.
#include "jni/jvm/JniHost.h"

#include <vector>

#include "engine/base/Log.h"

namespace {

// One static call: the class and method found, or nothing when either is missing (the caller then
// gives its failure value). Local references made here are released when it goes.
class StaticCall {
public:
    StaticCall(JNIEnv* env, const char* className, const char* method, const char* signature) : _env(env) {
        if (!_env) {
            return;
        }
        _class = _env->FindClass(className);
        if (!_class) {
            _env->ExceptionClear();
            return;
        }
        _method = _env->GetStaticMethodID(_class, method, signature);
        if (!_method) {
            _env->ExceptionClear();
            ELOG_WARN("host method %s.%s%s not found", className, method, signature);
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

    explicit operator bool() const { return _method != nullptr; }
    JNIEnv* env() const { return _env; }
    jclass cls() const { return _class; }
    jmethodID method() const { return _method; }

    // A Java string of UTF-8 text, released with the call.
    jstring string(const std::string& s) {
        jstring j = _env->NewStringUTF(s.c_str());
        _refs.push_back(j);
        return j;
    }
    // A Java exception thrown by the host is logged and cleared: it must not reach the game.
    bool failed() const {
        if (_env->ExceptionCheck()) {
            _env->ExceptionDescribe();
            _env->ExceptionClear();
            return true;
        }
        return false;
    }

private:
    JNIEnv* _env;
    jclass _class = nullptr;
    jmethodID _method = nullptr;
    std::vector<jobject> _refs;
};

} // namespace

JNIEnv* JniHost::env() const {
    JNIEnv* env = nullptr;
    if (!_vm || _vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        return nullptr;
    }
    return env;
}

std::string JniHost::toUtf8(JNIEnv* env, jstring s) {
    if (!s) {
        return "";
    }
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return "";
    }
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

void JniHost::setInt(const std::string& key, int value) {
    StaticCall call(env(), kHostClass, "setInt", "(Ljava/lang/String;I)V");
    if (call) {
        call.env()->CallStaticVoidMethod(call.cls(), call.method(), call.string(key),
                                         static_cast<jint>(value));
        call.failed();
    }
}

int JniHost::getInt(const std::string& key, int def) {
    StaticCall call(env(), kHostClass, "getInt", "(Ljava/lang/String;I)I");
    if (!call) {
        return 0;
    }
    jint v =
        call.env()->CallStaticIntMethod(call.cls(), call.method(), call.string(key), static_cast<jint>(def));
    return call.failed() ? 0 : static_cast<int>(v);
}

void JniHost::setBool(const std::string& key, bool value) {
    StaticCall call(env(), kHostClass, "setBool", "(Ljava/lang/String;Z)V");
    if (call) {
        call.env()->CallStaticVoidMethod(call.cls(), call.method(), call.string(key),
                                         static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE));
        call.failed();
    }
}

bool JniHost::getBool(const std::string& key, bool def) {
    StaticCall call(env(), kHostClass, "getBool", "(Ljava/lang/String;Z)Z");
    if (!call) {
        return false;
    }
    jboolean v = call.env()->CallStaticBooleanMethod(call.cls(), call.method(), call.string(key),
                                                     static_cast<jboolean>(def ? JNI_TRUE : JNI_FALSE));
    return !call.failed() && v == JNI_TRUE;
}

void JniHost::setString(const std::string& key, const std::string& value) {
    StaticCall call(env(), kHostClass, "setString", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (call) {
        call.env()->CallStaticVoidMethod(call.cls(), call.method(), call.string(key), call.string(value));
        call.failed();
    }
}

std::string JniHost::getString(const std::string& key, const std::string& def) {
    StaticCall call(env(), kHostClass, "getString",
                    "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    if (!call) {
        return "";
    }
    jobject r =
        call.env()->CallStaticObjectMethod(call.cls(), call.method(), call.string(key), call.string(def));
    if (call.failed()) {
        return "";
    }
    std::string out = toUtf8(call.env(), static_cast<jstring>(r));
    if (r) {
        call.env()->DeleteLocalRef(r);
    }
    return out;
}

int JniHost::getVersionCode() {
    StaticCall call(env(), kHostClass, "getVersionCode", "()I");
    if (!call) {
        return 0;
    }
    jint v = call.env()->CallStaticIntMethod(call.cls(), call.method());
    return call.failed() ? 0 : static_cast<int>(v);
}

std::string JniHost::makeHead(int kind) {
    StaticCall call(env(), kHostClass, "makeHead", "(I)Ljava/lang/String;");
    if (!call) {
        return "";
    }
    jobject r = call.env()->CallStaticObjectMethod(call.cls(), call.method(), static_cast<jint>(kind));
    if (call.failed()) {
        return "";
    }
    std::string out = toUtf8(call.env(), static_cast<jstring>(r));
    if (r) {
        call.env()->DeleteLocalRef(r);
    }
    return out;
}

namespace {
void callHelper(JNIEnv* env, const char* method) {
    StaticCall call(env, JniHost::kHelperClass, method, "()V");
    if (call) {
        call.env()->CallStaticVoidMethod(call.cls(), call.method());
        call.failed();
    }
}
} // namespace

void JniHost::viewMoreGames() {
    callHelper(env(), "viewMoreGames");
}

void JniHost::launchGameCommunity() {
    callHelper(env(), "launchGameCommunity");
}

void JniHost::launchGameRecommend() {
    callHelper(env(), "launchGameRecommend");
}
