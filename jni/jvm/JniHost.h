// JniHost — the host bridge over JNI: static methods of the Java host classes, looked up at every call.
#pragma once

#include <jni.h>

#include <set>
#include <string>

#include "app/HostInterface.h"

// A missing class or method, or a Java exception, never reaches the game: the call gives its failure
// value (0, false or ""), and the cause is logged once per method. A store read that could not be answered
// (the method threw, or the host class has no such method) is reported through takeReadFailure(), so the
// game can tell it from a key that was never set; a store write that could not be made, through
// takeWriteFailure(), so the game keeps the change and tells the player.
class JniHost : public HostInterface {
public:
    static constexpr const char* kHostClass = "com/quorvane/fizzlarkapp/FizzlarkAndroid";
    static constexpr const char* kHelperClass = "com/quorvane/fizzlarkapp/FizzlarkAndroidHelper";

    explicit JniHost(JavaVM* vm) : _vm(vm) {}

    // Each kind through the host class's own method of that kind (setInt, getBool, …).
    void storeValue(const std::string& key, const StoredValue& value) override;
    StoredValue loadValue(const std::string& key, const StoredValue& def) override;
    int getVersionCode() override;
    std::string makeHead(int kind) override;
    // Through the helper class: viewMoreGames, launchGameCommunity, launchGameRecommend.
    void openPage(HostPage page) override;
    std::string keepDamagedStoreCopy() override;
    bool takeReadFailure() override;
    StoreWriteError takeWriteFailure() override;

    // A Java string as UTF-8 (through its UTF-16, so characters beyond the Basic Multilingual Plane stay
    // whole); empty for null. The local reference stays the caller's.
    static std::string toUtf8(JNIEnv* env, jstring s);
    // UTF-8 as a new Java string (a local reference), or null with the cause cleared when the VM can't
    // make one.
    static jstring toJava(JNIEnv* env, const std::string& utf8);

    // Logs a problem with one host method the first time it is seen.
    void reportOnce(const std::string& what, const std::string& message);
    void noteReadFailure() { _readFailed = true; }
    void noteWriteFailure() { _writeFailed = true; }
    // The calling thread's environment, or null when the VM can't give one.
    JNIEnv* env();

private:
    JavaVM* _vm;
    std::set<std::string> _reported;
    bool _readFailed = false;
    bool _writeFailed = false;
};
